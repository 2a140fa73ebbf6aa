// Validates each GLB named after the validator's folder with the Khronos glTF validator (the npm
// package gltf-validator, which the build installs into that folder) and prints what it reports.
// Exits 1 when a file has an error, a warning or an info, 2 when the validator cannot be loaded.
//   node validate_glb.js VALIDATOR_FOLDER FILE.glb...
'use strict';
const fs = require('fs');
const path = require('path');

const [folder, ...files] = process.argv.slice(2);
let validator;
try {
  validator = require(path.join(folder, 'node_modules', 'gltf-validator'));
} catch (error) {
  console.error(`cannot load gltf-validator from ${folder}: ${error.message}`);
  process.exit(2);
}

(async () => {
  let clean = true;
  for (const file of files) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)),
                                                 {maxIssues: 0});
    const {numErrors, numWarnings, numInfos, numHints, messages} = report.issues;
    console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ` +
                `${numHints} hints`);
    for (const m of messages) {
      console.log(`  ${m.code} (severity ${m.severity}) at ${m.pointer ?? m.offset}: ${m.message}`);
    }
    if (numErrors + numWarnings + numInfos > 0) clean = false;
  }
  process.exit(clean ? 0 : 1);
})().catch((error) => {
  console.error(String(error));
  process.exit(1);
});

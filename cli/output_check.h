#pragma once
// What a run will write, checked before anything is drawn or written.

#include "cli/failure.h"
#include "cli/options.h"

namespace cli {

// Refuses, with the usage status, two outputs that name one file, and a bitmap too big for its
// format. The outputs are every file the run writes: --save, --trace, each picture of -o (every
// one of a sweep), --export with the .mtl beside an .obj, --heightmap with its .json; standard
// output, which "-" and --info write, counts as one file too. Two names reach one file when they
// are spelt differently, or one is a link to the other. Nor may an output reach the file that
// --load reads, by any name or link.
bool CheckOutputs(const CliOptions& options, CliFailure& failure);

// Refuses, with the usage status, a run that asks for no output at all: none of --info, --save,
// --trace, -o, --export, --heightmap, --help and --version.
bool CheckSomethingAsked(const CliOptions& options, CliFailure& failure);

// What the environment must say for the outputs, checked before anything is written, so that a
// fault there leaves no file half made: a SOURCE_DATE_EPOCH that a PDF can be dated by. Its
// failure names the first PDF and the reason, with the status of a file that cannot be written.
bool CheckEnvironment(const CliOptions& options, CliFailure& failure);

}  // namespace cli

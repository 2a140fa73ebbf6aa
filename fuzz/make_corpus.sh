#!/usr/bin/env bash
# Writes the seed corpus of the fuzzers into fuzz/corpus/: real files saved by varnello-cli at
# several depths, and hostile files named for their fault. Run it again only when the file format
# changes; the files are kept in the repository.
#   fuzz/make_corpus.sh [path/to/varnello-cli]      (default build/cli/varnello-cli)
#
# After the landscape each fuzzer reads its own settings, which the file reader ignores. The
# landscape fuzzer (fuzz/landscape_fuzzer.cpp): the sea level (16-bit little-endian, modulo 5001),
# the traversal depth (a byte, modulo 8, plus 1), the width and the height (16-bit little-endian,
# modulo 32767, plus 1); a file without them is drawn at sea level 100, at its own depth, 640 by
# 480. The export fuzzer (fuzz/export_fuzzer.cpp) reads the sea level and the depth alike, then
# the refinement, the base depth, the height scale, the millimetres and the heightmap's cells.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/cli/varnello-cli}
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out"

# Real landscapes, as the program saves them.
for plys in 1 2 3 4 5 6 8; do
  "$cli" --plys "$plys" --seed "$plys" --save "$out/plys-$plys.vn"
done
"$cli" --plys 5 --seed 11 --sea-level 0 --save "$out/plys-5-sea-level-0.vn"
"$cli" --plys 4 --seed 12 --sea-level 5000 --save "$out/plys-4-sea-level-5000.vn"

# Real landscapes with settings after them: a pass much deeper and one shallower than the grid.
{ cat "$out/plys-1.vn"; printf '\x88\x13\x07'; } > "$out/plys-1-drawn-at-8-sea-level-5000.vn"
{ cat "$out/plys-4.vn"; printf '\x00\x00\x00'; } > "$out/plys-4-drawn-at-1-sea-level-0.vn"
# The largest and the smallest picture the command line allows.
{ cat "$out/plys-3.vn"; printf '\x64\x00\x02\xfe\x7f\xfe\x7f'; } > "$out/plys-3-drawn-32767-by-32767.vn"
{ cat "$out/plys-2.vn"; printf '\x64\x00\x01\x00\x00\x00\x00'; } > "$out/plys-2-drawn-1-by-1.vn"

# Real landscapes with export settings after them: refined twice, a base of 300, heights doubled,
# 120 mm, a heightmap of 17 cells, the vertices counted by the plan; and at sea level 600 refined
# once, in world units, on the lattice, the vertices counted by a walk.
{ cat "$out/plys-3.vn"; printf '\x64\x00\x03\x02\x2b\x01\x13\x78\x00\x11\x01'; } \
  > "$out/plys-3-refined-2-sized-export.vn"
{ cat "$out/plys-5.vn"; printf '\x58\x02\x05\x01\xc7\x00\x09\x00\x00\x00\x00'; } \
  > "$out/plys-5-refined-1-export.vn"

# Files that must be refused.
: > "$out/empty.vn"
printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12' > "$out/depth-byte-0.vn"
printf '\x09\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12' > "$out/depth-byte-9.vn"
printf '\x08' > "$out/depth-only.vn"
head -c 36 "$out/plys-2.vn" > "$out/one-byte-short.vn"

# Files that load but hold what no generation makes.
v() { printf "$(printf '\\x%02x\\x%02x' $(( $1 & 255 )) $(( ($1 >> 8) & 255 )))"; }
{ printf '\x01'; v 0; v 0; v 32767; v 5000; v 0; v -32768; v 2500; v 5000; v 0; printf '\x64\x00\x07'; } \
  > "$out/heights-65535-apart.vn"
{ printf '\x01'; v 32767; v 32767; v 32767; v -32768; v -32768; v -32768; v 32767; v -32768; v 0;
  printf '\x64\x00\x02'; } > "$out/coordinates-at-the-limits.vn"
{ printf '\x02'; for i in $(seq 18); do v -30000; done; } > "$out/every-vertex-unset.vn"
{ printf '\x02'; for i in $(seq 6); do v 1000; v 1000; v 100; done; printf '\x64\x00\x03'; } \
  > "$out/all-at-sea-level-on-one-point.vn"
# A corner just under the sea whose coastline points lie in one line with it: the water triangle
# between them is a sliver, on a wall at 1 ply and inside at 2 plys (tests/export/ has them too).
{ printf '\x01'; v 1000; v 0; v 1099; v 0; v 0; v 99; v 2000; v 999; v 1099; printf '\x64\x00'; } \
  > "$out/sliver-beside-a-wall.vn"
{ printf '\x02'; v -1000; v -10; v 1099; v 0; v 0; v 99; v 1000; v 0; v 1099;
  v -500; v 1000; v 1099; v 2000; v 999; v 1099; v 1000; v 2000; v 1099; printf '\x64\x00'; } \
  > "$out/sliver-inside.vn"

#!/usr/bin/env bash
# Builds the fuzzers with clang-14, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ (the core libraries, the exports and the fuzzers only; no Qt) and runs each from the
# seed corpus: the landscape fuzzer (the reader and a pass in every mode), then the export fuzzer
# (every mesh and heightmap format of what loads).
#   ./scripts/fuzz.sh                  the bounded run that CI makes: 60 seconds each, one process
#   ./scripts/fuzz.sh --long [SECONDS] a long run on every core, an hour each unless SECONDS is given
# Inputs that reach new code collect in build-fuzz/fuzz/corpus-found/FUZZER/, and an input that
# crashes is kept in build-fuzz/fuzz/artifacts/ under the fuzzer's name; replay one with
# build-fuzz/fuzz/FUZZER FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
fork=0
case "${1:-}" in
  "") ;;
  --long) seconds=${2:-3600}; fork=$(nproc) ;;
  *) echo "usage: scripts/fuzz.sh [--long [SECONDS]]" >&2; exit 2 ;;
esac

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVARNELLO_FUZZ=ON -DVARNELLO_FUZZ_SECONDS="$seconds" -DVARNELLO_FUZZ_FORK="$fork"
cmake --build build-fuzz -j"$(nproc)"
ctest --test-dir build-fuzz --output-on-failure

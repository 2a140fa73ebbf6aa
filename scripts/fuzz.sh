#!/usr/bin/env bash
# Builds the landscape fuzzer with clang-14, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ (terrain, render and the fuzzer only; no Qt) and runs it from the seed corpus.
#   ./scripts/fuzz.sh                  the bounded run that CI makes: 60 seconds, one process
#   ./scripts/fuzz.sh --long [SECONDS] a long run on every core, an hour unless SECONDS is given
# Inputs that reach new code collect in build-fuzz/fuzz/corpus-found/, and an input that crashes
# is kept in build-fuzz/fuzz/artifacts/; replay one with build-fuzz/fuzz/landscape_fuzzer FILE.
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

#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs it. The first report of either aborts the test that made it, so ctest fails.
#   ./scripts/sanitize.sh            configure, build, run every test
#   ./scripts/sanitize.sh -R Disk    extra arguments go to ctest (here: only the disk-fault tests)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# Set before the build too: listing the tests at build time runs every test binary.
report="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="$report:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
# Qt's own leaks at exit are not ours to mend.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="$report"
# -O1 and line tables only: the reports keep their file and line, and the build takes half the
# time of -O2 with full debug information.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELLO_SANITIZE=ON \
      -DVARNELLO_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build build-asan -j"$jobs"

ctest --test-dir build-asan --output-on-failure -j"$jobs" "$@"

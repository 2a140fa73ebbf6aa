#!/usr/bin/env bash
# Fails when any C++ source of the repository differs from the layout in .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

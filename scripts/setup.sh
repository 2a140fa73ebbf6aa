#!/usr/bin/env bash
# Sets up a Debian 12 machine for Varnello and builds it into build/:
#   ./scripts/setup.sh run    install what is missing, build, start the program
#   ./scripts/setup.sh test   install what is missing, build, run the whole test suite
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-wayland
  zlib1g-dev libdeflate-dev libtiff-dev
  libxcb-damage0-dev
  fonts-liberation
  xvfb weston
  dpkg-dev file desktop-file-utils man-db
  appstream shared-mime-info mandoc lintian
  bash-completion zsh
  python3 gdal-bin assimp-utils admesh
  clang-14 libclang-rt-14-dev clang-format-14
)

source scripts/install-missing.sh
install_missing "${packages[@]}"

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"

case "${1:-run}" in
  run) exec build/program/varnello ;;
  test) ctest --test-dir build --output-on-failure -j"$jobs" ;;
  *) echo "usage: scripts/setup.sh run|test" >&2; exit 2 ;;
esac

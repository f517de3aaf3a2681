#!/usr/bin/env bash
# Cross-builds tessera-cli.exe and the unit tests of the core, device, transfer and file code for
# 64-bit Windows with MinGW-w64 (into build-windows/), installing the cross compiler, Wine (to run
# them) and Debian's GoogleTest sources if they are missing. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh g++-mingw-w64-x86-64-posix wine64 googletest icoutils imagemagick

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_GUI=OFF -DTESSERA_WERROR=ON "$@" >/dev/null
cmake --build build-windows -j "$(nproc)"

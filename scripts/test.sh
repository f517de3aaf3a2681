#!/usr/bin/env bash
# Installs what is missing, builds tessera twice (plain, then with AddressSanitizer and
# UndefinedBehaviorSanitizer) with warnings as errors, runs every test in both builds, runs each
# fuzz target for 20 s (scripts/fuzz.sh), then builds
# the Debian package and tests it installed in a clean Debian 12 root (scripts/test-package.sh),
# then the Windows build under Wine (scripts/test-windows.sh) and its installer (scripts/test-msi.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
jobs=$(nproc)

echo "== plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSERA_SANITIZE=ON \
  -DTESSERA_BENCH=OFF -DTESSERA_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

echo "== fuzz smoke"
scripts/fuzz.sh --time 20

echo "== package"
deb=$(scripts/package.sh -DTESSERA_WERROR=ON)
scripts/test-package.sh --deb "$deb"

echo "== Windows build under Wine"
scripts/test-windows.sh

echo "== Windows installer under Wine"
scripts/test-msi.sh

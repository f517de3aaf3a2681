#!/usr/bin/env bash
# Builds the Debian package build-release/tessera_<version>_<arch>.deb: a Release build with
# Debian's own hardening flags, installed under /usr and packed by CPack, which takes the runtime
# dependencies from the binaries (dpkg-shlibdeps). Extra arguments go to CMake (scripts/test.sh
# adds -DTESSERA_WERROR=ON). Prints the package's path on stdout, everything else on stderr.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh >&2
out=build-release
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
# --as-needed: link only the libraries the binaries use, so they alone become dependencies.
ldflags="$(dpkg-buildflags --get LDFLAGS) -Wl,--as-needed"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTESSERA_TESTS=OFF -DTESSERA_BENCH=OFF -DTESSERA_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null
cmake --build "$out" -j "$(nproc)" >&2
rm -f "$out"/tessera_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
ls "$out"/tessera_*.deb

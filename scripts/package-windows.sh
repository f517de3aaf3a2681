#!/usr/bin/env bash
# Makes build-windows/tessera-<version>-win64.zip: tessera.exe (the editor window) and
# tessera-cli.exe, each standing alone (the C++ runtime is linked in), a short README and the
# licence; then the installer, build-windows/tessera-<version>-x64.msi (scripts/package-msi.sh).
# Builds them first with scripts/build-windows.sh. Prints both paths.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh
scripts/deps.sh zip
version=$(sed -n 's/^project(tessera VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tessera-$version-win64
stage=build-windows/$name
rm -rf "$stage" "build-windows/$name.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/tessera.exe" build-windows/app/win32/tessera.exe
x86_64-w64-mingw32-strip -o "$stage/tessera-cli.exe" build-windows/cli/tessera-cli.exe
sed "s/@VERSION@/$version/; s/\$/\r/" data/windows/README.txt.in >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
(cd build-windows && rm -f "$name.zip" && zip -qr "$name.zip" "$name")
echo "build-windows/$name.zip"
scripts/package-msi.sh | tail -n 1

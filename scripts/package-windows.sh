#!/usr/bin/env bash
# Makes build-windows/tessera-cli-<version>-win64.zip: tessera-cli.exe (standing alone: the C++
# runtime is linked in), a short README and the licence. Builds it first with scripts/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh
scripts/deps.sh zip
version=$(sed -n 's/^project(tessera VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tessera-cli-$version-win64
stage=build-windows/$name
rm -rf "$stage" "build-windows/$name.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/tessera-cli.exe" build-windows/cli/tessera-cli.exe
sed 's/$/\r/' >"$stage/README.txt" <<TEXT
tessera-cli $version for Windows (64-bit)

tessera-cli reads, writes, converts and compares configuration files (.cvx) of Corvane video
processors, and downloads and uploads them over a serial (COM) port. It needs nothing else
installed: unpack it anywhere and run it from a Command Prompt or PowerShell.

  tessera-cli --help
  tessera-cli ports                                   (the COM ports present)
  tessera-cli download --port COM3 --baud 57600 unit.cvx
  tessera-cli upload --port COM3 --baud 57600 unit.cvx

COM10 and above work as they are named. "Access is denied" on opening a port means that
another program has it open: close that program and try again.
TEXT
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
(cd build-windows && rm -f "$name.zip" && zip -qr "$name.zip" "$name")
echo "build-windows/$name.zip"

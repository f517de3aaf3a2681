#!/usr/bin/env bash
# Installs what is missing, builds tessera, writes two sample configurations to try it on, and
# starts the editor window. Without a display it photographs the window instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

samples="${TMPDIR:-/tmp}"
build/cli/tessera-cli sample "$samples/tessera-sample.cvx"
build/cli/tessera-cli sample "$samples/tessera-sample-damson.cvx" --extended
echo "Sample configurations to load: $samples/tessera-sample.cvx (Alder, Birch, Cedar)"
echo "                               $samples/tessera-sample-damson.cvx (Damson)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: starting the editor on a virtual one to photograph it."
  exec scripts/screenshot.sh build/editor-window.png
fi
exec build/app/tessera

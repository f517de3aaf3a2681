#!/usr/bin/env bash
# Starts the editor on a virtual X display and writes a picture of its window to
# docs/editor-window.png (or the file given). Builds tessera first if it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--inside-display" ]; then
  # Runs inside the virtual display: start the editor, wait for its window, photograph it.
  out="$2"
  build/app/tessera &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "Corvane Configuration Editor" \
    | head -n 1)
  # Give the first paint a moment to reach the screen after the window maps.
  sleep 1
  import -window "$window" "$out"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  exit 0
fi

out="${1:-docs/editor-window.png}"
if [ ! -x build/app/tessera ]; then
  scripts/deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j 2 --target tessera
fi
mkdir -p "$(dirname "$out")"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" --inside-display "$out"
echo "wrote $out"

#!/usr/bin/env bash
# Starts the editor on a virtual X display and photographs its window with its title bar: right
# after start (docs/editor-window.png, or the file given) and, with --loaded, again after loading
# a sample configuration through the real file dialog (the same name with -loaded), when the title
# names the file. With --scale N the editor runs at QT_SCALE_FACTOR=N on the same 1280x1024
# screen (docs/editor-window-2x.png for --scale 2), where it may have to scroll to fit.
# Builds tessera and tessera-cli first if they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--inside-display" ]; then
  # Runs inside the virtual display: start the editor, wait for its window, photograph it.
  out="$2"
  sample="${3:-}"
  # A window manager, so the window has the title bar that shows the file's name.
  openbox &
  manager=$!
  # A window mapped while the manager is still starting can stay unmapped for good.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  build/app/tessera &
  pid=$!
  trap 'kill "$pid" "$manager" 2>/dev/null || true' EXIT
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "Corvane Configuration Editor" \
    | head -n 1)
  # Give the first paint a moment to reach the screen after the window maps.
  sleep 1
  xdotool windowfocus --sync "$window"
  sleep 0.5
  import -frame -window "$window" "$out"
  if [ -n "$sample" ]; then
    # The Load button has the focus at start: Space presses it, the name goes into the dialog.
    xdotool windowfocus --sync "$window" key space
    timeout 30 xdotool search --sync --onlyvisible --name "Load Configuration From File" >/dev/null
    sleep 1
    xdotool type --delay 10 "$sample"
    xdotool key Return
    timeout 30 xdotool search --sync --onlyvisible --name "$(basename "$sample")" >/dev/null
    sleep 1
    import -frame -window "$window" "${out%.png}-loaded.png"
  fi
  exit 0
fi

loaded=""
scale=1
while [ $# -gt 0 ]; do
  case "$1" in
    --loaded) loaded=yes; shift ;;
    --scale) scale="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ "$scale" = 1 ]; then
  out="${1:-docs/editor-window.png}"
else
  out="${1:-docs/editor-window-${scale}x.png}"
fi
scripts/deps.sh openbox x11-utils
if [ ! -x build/app/tessera ] || [ ! -x build/cli/tessera-cli ]; then
  scripts/deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j 2 --target tessera tessera-cli
fi
mkdir -p "$(dirname "$out")"
sample=""
if [ -n "$loaded" ]; then
  sample="$(mktemp -d)/tessera-sample.cvx"
  build/cli/tessera-cli sample "$sample"
fi
QT_SCALE_FACTOR="$scale" xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  "$0" --inside-display "$out" "$sample"
echo "wrote $out${loaded:+ and ${out%.png}-loaded.png}"

#!/usr/bin/env bash
# Photographs a download from tessera-sim (a Damson on COM 1) on a virtual X display: the connect
# dialog (docs/connect-dialog.png) and the progress display over the editor window halfway through
# the blocks (docs/transfer-progress.png). Builds tessera and tessera-sim first if they are missing.
# The simulator's alias goes into a temporary configuration folder, never the user's own.
set -euo pipefail
cd "$(dirname "$0")/.."

# "WxH+X+Y" of a window with its window-manager frame, for cropping a photograph of the screen.
frame_geometry() {
  local id="$1" parent
  # The frame is the window's ancestor just below the root.
  while parent=$(xwininfo -id "$id" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
    ! xwininfo -id "$parent" | grep -q '(the root window)'; do
    id="$parent"
  done
  xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {printf "%dx%d+%d+%d\n", w, h, x, y}'
}

if [ "${1:-}" = "--inside-display" ]; then
  # Runs inside the virtual display: drive the editor as a user would and photograph it.
  docs="$2"
  # A window manager, so the dialogs have their title bars as on a desktop.
  openbox &
  manager=$!
  XDG_CONFIG_HOME="$3" build/app/tessera &
  editor=$!
  trap 'kill "$editor" "$manager" 2>/dev/null || true' EXIT
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "Corvane Configuration Editor" \
    | head -n 1)
  sleep 1
  # Load has the focus at start; Tab passes over the disabled Save button to Download.
  xdotool windowfocus --sync "$window" key Tab space
  dialog=$(timeout 30 xdotool search --sync --onlyvisible --name "Connect to Video Processor" \
    | head -n 1)
  sleep 1
  import -window root -crop "$(frame_geometry "$dialog")" +repage "$docs/connect-dialog.png"
  xdotool key Return  # OK: COM 1 at 28800 baud, as the dialog opens
  timeout 30 xdotool search --sync --onlyvisible \
    --name "Download Configuration From Video Processor" >/dev/null
  # Connecting takes about 3 s, the blocks about 8 s more at 28800 baud.
  sleep 7
  # The editor window with its frame, and the progress display over it.
  import -window root -crop "$(frame_geometry "$window")" +repage "$docs/transfer-progress.png"
  box=$(timeout 60 xdotool search --sync --onlyvisible --name "^tessera$" | head -n 1)
  xdotool windowfocus --sync "$box" key Return
  exit 0
fi

docs="${1:-docs}"
scripts/deps.sh openbox x11-utils
if [ ! -x build/app/tessera ] || [ ! -x build/sim/tessera-sim ]; then
  scripts/deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j 2 --target tessera tessera-sim
fi
mkdir -p "$docs"
config=$(mktemp -d)
build/sim/tessera-sim --ports-dir "$config/tessera/ports" --com 1 --model 3 >"$config/sim.out" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -rf "$config"' EXIT
for _ in $(seq 100); do
  grep -q '^ready$' "$config/sim.out" && break
  sleep 0.1
done
grep -q '^ready$' "$config/sim.out" || { echo "tessera-sim did not start" >&2; exit 1; }
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  "$0" --inside-display "$docs" "$config"
echo "wrote $docs/connect-dialog.png and $docs/transfer-progress.png"

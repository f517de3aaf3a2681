#!/usr/bin/env bash
# Photographs tessera.exe under Wine on a virtual display of its own: the window with a sample
# configuration named at start (docs/windows-editor-window.png) and the progress display of a
# download from tessera-sim (docs/windows-transfer-progress.png). Needs the Windows build and the
# Wine prefix that scripts/test-windows.sh makes, and build/sim/tessera-sim, build/cli/tessera-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh xvfb xauth openbox fonts-wine x11-utils imagemagick xdotool

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all
export WINEPREFIX=$root/build-windows/wine
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
[ -e "$WINEPREFIX/.tessera-ready" ] || { echo "no Wine prefix: run scripts/test-windows.sh first"; exit 1; }

source scripts/virtual-display.sh
work=$(mktemp -d)
sim_pid=""
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -f "$WINEPREFIX/dosdevices/com7"
  [ -z "$sim_pid" ] || { kill -TERM "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
start_virtual_display "$work"
cp -n /usr/share/wine/fonts/sserif*.fon "$WINEPREFIX/drive_c/windows/Fonts/"

shoot() {
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
  sleep 1  # the first paint after mapping
  import -frame -window "$window" "$2"
  echo "$2"
}

mkdir -p "$work/Änderungen"
build/cli/tessera-cli sample "$work/Änderungen/Konfigurätion.cvx" >/dev/null
"$wine" build-windows/app/win32/tessera.exe "Z:${work//\//\\}\\Änderungen\\Konfigurätion.cvx" \
  >/dev/null 2>&1 &
shoot "Konfigurätion.cvx" docs/windows-editor-window.png
"$wineserver" -k

mkdir -p "$work/ports"
mkfifo "$work/sim.fifo"
build/sim/tessera-sim --ports-dir "$work/ports" --com 7 --model 2 >"$work/sim.fifo" 2>/dev/null &
sim_pid=$!
exec {out}<"$work/sim.fifo"
read -r pty <&"$out"
read -r _ <&"$out"
exec {out}<&-
ln -sfn "$pty" "$WINEPREFIX/dosdevices/com7"
"$wine" build-windows/tests/win32/editor-driver.exe \
  "Z:${root//\//\\}\\build-windows\\app\\win32\\tessera.exe" show-progress com=7 \
  >"$work/driver.out" 2>/dev/null &
for _ in $(seq 300); do grep -q shown "$work/driver.out" && break; sleep 0.1; done
shoot "Download Configuration" docs/windows-transfer-progress.png

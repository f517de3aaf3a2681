#!/usr/bin/env bash
# tessera.exe under Wine: the time from its start to its window shown, and its working set then,
# beside a bare dialog made from the same template 102 (bare-dialog.exe). Goal: at most 1.2x
# each. Runs on a virtual display of its own; build first with scripts/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-15}
scripts/deps.sh xvfb xauth openbox fonts-wine x11-utils

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all
export WINEPREFIX=$root/build-windows/wine
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -e "$WINEPREFIX/.tessera-ready" ]; then
  echo "no Wine prefix: run scripts/test-windows.sh once first"
  exit 1
fi

source scripts/virtual-display.sh
work=$(mktemp -d)
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
start_virtual_display "$work"
"$wineserver" -p >"$work/wineserver.log" 2>&1 </dev/null

# Both as they ship, stripped: Wine reads a whole unaligned image in, debug sections too.
x86_64-w64-mingw32-strip -o "$work/bare-dialog.exe" build-windows/bench/bare-dialog.exe
x86_64-w64-mingw32-strip -o "$work/tessera.exe" build-windows/app/win32/tessera.exe
# A round first, so both are measured with Wine's own programs warm; then both in turn.
starts() {
  "$wine" build-windows/bench/window-start.exe "Corvane Configuration Editor V1.1" "$1" \
    "Z:${work//\//\\}\\bare-dialog.exe" "Z:${work//\//\\}\\tessera.exe" 2>/dev/null | tr -d '\r'
}
starts 1 >/dev/null
starts "$runs" >"$work/starts"
bare=$(sed -n 1p "$work/starts")
editor=$(sed -n 2p "$work/starts")
read -r bare_ms _ bare_kib _ <<<"$bare"
read -r editor_ms _ editor_kib _ <<<"$editor"
echo "bare dialog of template 102: $bare_ms ms to shown, working set $bare_kib KiB (median of $runs)"
echo "tessera.exe:                 $editor_ms ms to shown, working set $editor_kib KiB (median of $runs)"
awk -v a="$editor_ms" -v b="$bare_ms" -v c="$editor_kib" -v d="$bare_kib" \
  'BEGIN { printf "ratio: %.2fx time, %.2fx working set (goal: at most 1.2x each)\n", a / b, c / d }'
echo "tessera.exe stripped: $(stat -c %s "$work/tessera.exe") bytes"

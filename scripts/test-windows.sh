#!/usr/bin/env bash
# The Windows build under Wine: its unit tests, then tessera-cli.exe against tessera-sim on a
# pseudo-terminal that Wine's COM ports lead to, then tessera.exe's window on a virtual display
# of its own (Xvfb with openbox), worked from outside by window messages (tests/win32).
# Downloads and uploads at 57600 baud (Wine cannot set 14400 or 28800) of a compact and an
# extended model must give the bytes the Linux build gives; `ports` must list a port Windows has above COM16; a unit that never answers must end in
# the connect failure; a console close, logoff or shutdown event during a download must end the
# link with X. Only tessera's own lines are compared: Wine adds diagnostics of its own on
# stderr. Nothing here waits a set time for a result: each step waits for what it needs, and Wine
# is stopped on every way out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/build-windows.sh
scripts/deps.sh xvfb xauth openbox fonts-wine x11-utils
# Built from this tree every time (a no-op when up to date): a stale reference would compare the
# Windows build with an older program.
echo "== Linux build of tessera-sim and tessera-cli (the other end of the line, and the reference)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" --target tessera-sim tessera-cli

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all
export WINEPREFIX=$root/build-windows/wine
# No Mono or Gecko installer dialogs: nothing here needs them, and CI has no display.
# winemenubuilder would write menu entries into the host's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# Two ports lead to the simulator's pty: COM7, a link in Wine's device folder that Wine opens but
# does not list, and COM20, a port Wine's registry names (so Windows lists it, above COM16).
com=7
high=20
high_link=$WINEPREFIX/com$high-pty
# Only a hung program meets this; every step takes seconds.
hang_limit=600

source scripts/virtual-display.sh
work=$(mktemp -d)
sim_pid=""
cleanup() {
  local status=$?
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -f "$WINEPREFIX/dosdevices/com$com" "$high_link"
  # Ends every Wine process of this prefix, then waits until the server itself is gone.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  stop_virtual_display
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# In the foreground, so that Ctrl-C reaches the program and the run ends at once.
guarded() {
  timeout --foreground --kill-after=10 "$hang_limit" "$@"
}

# A prefix is used only once it was made whole: a run stopped half-way makes it again.
if [ ! -e "$WINEPREFIX/.tessera-ready" ]; then
  echo "== Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  if ! guarded "$wine" wineboot --init >"$work/wineboot.log" 2>&1 ||
    ! guarded "$wine" reg add 'HKLM\Software\Wine\Ports' /v "COM$high" /d "$high_link" /f \
      >>"$work/wineboot.log" 2>&1; then
    cat "$work/wineboot.log"
    echo "cannot make the Wine prefix"
    exit 1
  fi
  # The registry is on disk once the server has ended; the next start makes COM20 from it.
  guarded "$wineserver" -w
  touch "$WINEPREFIX/.tessera-ready"
fi

# Wine's own "MS Sans Serif" (fonts-wine) is found only in the prefix's font folder; without it
# the dialogs fall back to DejaVu Sans and come out wider than their templates.
cp -n /usr/share/wine/fonts/sserif*.fon "$WINEPREFIX/drive_c/windows/Fonts/"

# A virtual display of our own for the window, with a window manager.
start_virtual_display "$work"

# One wineserver for the whole run, started here: one that a test starts keeps that test's
# stderr and writes its own dumps into it.
"$wineserver" -p >"$work/wineserver.log" 2>&1 </dev/null

echo "== unit tests under Wine"
for test in image/image_tests device/device_tests import/import_tests sim/sim_tests \
  transfer/transfer_tests platform/windows/windows_platform_tests app/shared_logic_tests \
  app/transfer_commands_tests; do
  if ! guarded "$wine" "build-windows/tests/$test.exe" --gtest_brief=1 >"$work/unit.log" 2>&1; then
    cat "$work/unit.log"
    echo "FAILED under Wine: $test"
    exit 1
  fi
  grep -E '^\[  PASSED  \]' "$work/unit.log" | sed "s|^|$test: |"
done

# Starts tessera-sim with the given options, waits until it is ready (or gone), and points both
# COM ports at its pty.
start_sim() {
  mkdir -p "$work/ports"
  rm -f "$work/sim.fifo"
  mkfifo "$work/sim.fifo"
  build/sim/tessera-sim --ports-dir "$work/ports" --com "$com" "$@" >"$work/sim.fifo" 2>"$work/sim.err" &
  sim_pid=$!
  local pty="" ready="" out
  exec {out}<"$work/sim.fifo"
  read -r pty <&"$out" || true
  read -r ready <&"$out" || true
  exec {out}<&-
  if [ "$ready" != ready ]; then
    cat "$work/sim.err"
    echo "tessera-sim did not start"
    exit 1
  fi
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/com$com"
  ln -sfn "$pty" "$high_link"
}

stop_sim() {
  kill -TERM "$sim_pid"
  local status=0
  wait "$sim_pid" || status=$?
  sim_pid=""
  if [ "$status" -ne 0 ]; then
    cat "$work/sim.err"
    echo "tessera-sim failed (exit $status)"
    exit 1
  fi
}

# Runs tessera-cli.exe, files named as Windows sees them (Z: is the root; a leading / would read
# as an option there).
win_cli() {
  guarded "$wine" build-windows/cli/tessera-cli.exe "$@" 2>"$work/win.err" >"$work/win.out"
}
linux_cli() {
  XDG_CONFIG_HOME="$work/config" guarded build/cli/tessera-cli "$@" 2>"$work/linux.err" >"$work/linux.out"
}
tessera_lines() {
  grep -a -v -E '^[0-9a-f]{4}:(err|fixme|warn|trace):|^0x[0-9a-f]+:|^\s+[0-9a-f]{4}: 0x|^wine: |^\s*$' "$1" | tr -d '\r' || true
}

echo "== ports"
win_cli ports || { cat "$work/win.err"; echo "ports failed under Wine"; exit 1; }
tessera_lines "$work/win.out" >"$work/ports.lines"
if ! head -n 1 "$work/ports.lines" | grep -q '^COM ports as Windows names them' ||
  [ "$(grep -c -E '^COM([1-9]|1[0-6]) ' "$work/ports.lines")" -ne 16 ] ||
  ! grep -q -E '^COM'"$high"' +\\\\\.\\COM'"$high"' -> .' "$work/ports.lines"; then
  cat "$work/win.out"
  echo "ports did not list COM1..COM16 and COM$high as Windows names them"
  exit 1
fi
grep "^COM$high " "$work/ports.lines"

mkdir -p "$work/config/tessera"
ln -sfn "$work/ports" "$work/config/tessera/ports"

for model in 2 3; do
  # The compact model through COM7, the extended one through a port above COM9.
  if [ "$model" -eq 2 ]; then port=COM$com; else port=COM$high; fi
  echo "== model $model: download and upload at 57600 baud, Windows build ($port) against Linux build"
  start_sim --model "$model" --store-upload "$work/stored-linux-$model.bin"
  linux_cli download --port "COM$com" --baud 57600 "$work/linux-$model.cvx" ||
    { cat "$work/linux.err"; echo "download failed on Linux"; exit 1; }
  linux_cli upload --port "COM$com" --baud 57600 "$work/linux-$model.cvx" ||
    { cat "$work/linux.err"; echo "upload failed on Linux"; exit 1; }
  stop_sim
  start_sim --model "$model" --store-upload "$work/stored-win-$model.bin"
  win_cli download --port "$port" --baud 57600 "Z:$work/win-$model.cvx" ||
    { cat "$work/win.err"; echo "download failed under Wine"; exit 1; }
  win_cli upload --port "$port" --baud 57600 "Z:$work/win-$model.cvx" ||
    { cat "$work/win.err"; echo "upload failed under Wine"; exit 1; }
  stop_sim
  cmp "$work/linux-$model.cvx" "$work/win-$model.cvx"
  cmp "$work/stored-linux-$model.bin" "$work/stored-win-$model.bin"
  tessera_lines "$work/win.err" >"$work/win.lines"
  tail -n 1 "$work/win.lines"
done

echo "== a unit that never answers"
start_sim --fault silent
status=0
win_cli download --port "COM$high" --baud 57600 "Z:$work/silent.cvx" || status=$?
stop_sim
tessera_lines "$work/win.err" >"$work/silent.err"
if [ "$status" -eq 0 ] || [ -e "$work/silent.cvx" ] ||
  ! grep -q '^Failed to connect to Corvane Video Processor' "$work/silent.err"; then
  cat "$work/win.err"
  echo "a silent unit did not end in the connect failure (exit $status)"
  exit 1
fi
tail -n 1 "$work/silent.err"

echo "== console close, logoff and shutdown during a download end the link with X"
# Delivered as Windows delivers them, by a thread of the console control routine in the process.
# OUT keeps what it held, the unit leaves configuration mode, and the next download succeeds.
while IFS='|' read -r event line delay; do
  start_sim --model 1 --trace "$work/closed.trace"
  printf 'held before' >"$work/closed.cvx"
  status=0
  guarded "$wine" build-windows/tests/platform/windows/close-console-during.exe "$event" "$line" \
    "$delay" build-windows/cli/tessera-cli.exe download --port "COM$com" --baud 57600 \
    "Z:$work/closed.cvx" 2>"$work/win.err" >"$work/win.out" || status=$?
  # Windows would end the process when the handler returns; Wine leaves it to exit as stopped.
  again=0
  cp "$work/win.err" "$work/closed.err"
  win_cli download --port "COM$com" --baud 57600 "Z:$work/after-close.cvx" || again=$?
  stop_sim
  first_x=$(grep -n -m1 '# X: link ended' "$work/closed.trace" | cut -d: -f1 || true)
  last_code=$(grep -n 'access code accepted' "$work/closed.trace" | tail -n 1 | cut -d: -f1 || true)
  fault=""
  if [ "$status" -ne 130 ]; then fault="exit $status, not the stop's 130"; fi
  if ! grep -q 'close-console-during: event delivered, handler answered 1' "$work/closed.err"; then
    fault="$fault; the event was not delivered or not taken"
  fi
  if [ "$(cat "$work/closed.cvx")" != "held before" ]; then fault="$fault; OUT was written"; fi
  if [ -z "$first_x" ] || [ "$first_x" -gt "${last_code:-0}" ]; then fault="$fault; no X"; fi
  if grep -q 'X05' "$work/closed.trace"; then fault="$fault; X05 on the line"; fi
  if [ "$again" -ne 0 ] || [ ! -s "$work/after-close.cvx" ]; then fault="$fault; next download failed"; fi
  if [ -n "$fault" ]; then
    tessera_lines "$work/closed.err"
    echo "a console $event event at \"$line\" did not end the link cleanly: ${fault#; }"
    exit 1
  fi
  rm -f "$work/after-close.cvx"
  echo "$event at \"$line\": link ended with X, OUT untouched, the next download succeeded"
done <<'EVENTS'
close|Status: Connect to|0
close|Status: Checking firmware|0
close|Status: Start downloading|1500
logoff|Status: Start downloading|1500
shutdown|Status: Start downloading|1500
EVENTS

# Windows names for files here: Z: is the root.
winpath() {
  local path=${1//\//\\}
  echo "Z:$path"
}

echo "== file names outside the ANSI code page, as arguments of tessera-cli.exe"
names=$work/names/Änderungen
mkdir -p "$names"
for name in "Konfigurätion.cvx" "Ωmega.cvx" "設定.cvx" "Neue Konfiguration.cvx"; do
  win_cli sample "$(winpath "$names/$name")" ||
    { cat "$work/win.err"; echo "sample $name failed under Wine"; exit 1; }
  if [ ! -f "$names/$name" ]; then
    ls -la "$names"
    echo "sample $name did not write a file of that name"
    exit 1
  fi
  win_cli info "$(winpath "$names/$name")" ||
    { cat "$work/win.err"; echo "info $name failed under Wine"; exit 1; }
  grep -q '^loads: *yes' "$work/win.out" || { cat "$work/win.out"; echo "info $name"; exit 1; }
  rm -f "$names/$name"
  echo "$name: written and read"
done

echo "== tessera.exe, worked by window messages"
exe=$(winpath "$root/build-windows/app/win32/tessera.exe")
gui=$work/gui/Änderungen
mkdir -p "$gui"
run_case() {
  if ! guarded "$wine" build-windows/tests/win32/editor-driver.exe "$exe" "$@" \
    >"$work/driver.out" 2>"$work/driver.err"; then
    cat "$work/driver.out"
    tessera_lines "$work/driver.err"
    echo "FAILED under Wine: tessera.exe $1"
    exit 1
  fi
  tessera_lines "$work/driver.out"
}
linux_cli sample "$gui/local.cvx"
linux_cli sample --extended --seed 2 "$gui/from.cvx"
linux_cli summary "$gui/local.cvx"
cp "$work/linux.out" "$gui/local.summary"
linux_cli import --copy 3:1 "$gui/local.cvx" "$gui/from.cvx" "$gui/imported-linux.cvx"
run_case start-state
for name in "Konfigurätion.cvx" "Ωmega.cvx" "設定.cvx" "Neue Konfiguration.cvx"; do
  cp "$gui/local.cvx" "$gui/$name"
  run_case start-file "file=$(winpath "$gui/$name")" "summary=$(winpath "$gui/local.summary")"
done
run_case load-dialog "file=$(winpath "$gui/local.cvx")" "summary=$(winpath "$gui/local.summary")"
run_case import-execute-save "file=$(winpath "$gui/local.cvx")" "from=$(winpath "$gui/from.cvx")" \
  copy=3:1 "out=$(winpath "$gui/imported-window.cvx")"
cmp "$gui/imported-linux.cvx" "$gui/imported-window.cvx"
run_case exit-with-changes "file=$(winpath "$gui/local.cvx")" "from=$(winpath "$gui/from.cvx")" \
  copy=3:1

# The same simulator image the Linux build downloaded above; the window saves what it got.
start_sim --model 3 --store-upload "$work/stored-window-3.bin"
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/tessera/logs
run_case download-upload "com=$com" "out=$(winpath "$gui/downloaded.cvx")"
stop_sim
# The download's line log, where the window keeps them on Windows.
if ! ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/tessera/logs/line-*-download.log >/dev/null; then
  echo "no line log of the window's download in %LOCALAPPDATA%\\tessera\\logs"
  exit 1
fi
cmp "$work/linux-3.cvx" "$gui/downloaded.cvx"
cmp "$work/stored-linux-3.bin" "$work/stored-window-3.bin"

start_sim --model 2 --trace "$work/cancel.trace"
run_case cancel-download "com=$com"
stop_sim
# One X ends the cancelled download, one the download after it.
if [ "$(grep -c -E 'editor +58 +"X"' "$work/cancel.trace")" -ne 2 ]; then
  tail -n 20 "$work/cancel.trace"
  echo "Cancel did not end the link with X"
  exit 1
fi
echo "cancel-download: the link ended with X, and the next download succeeded"

start_sim --model 2 --trace "$work/ending.trace"
run_case session-ends-during-download "com=$com"
# The driver ends the program once WM_ENDSESSION has returned, as Windows would: X came before.
stop_sim
if [ "$(grep -c -E 'editor +58 +"X"' "$work/ending.trace")" -ne 1 ]; then
  tail -n 20 "$work/ending.trace"
  echo "the session's end during a download did not end the link with X"
  exit 1
fi
echo "session-ends-during-download: the link ended with X before WM_ENDSESSION returned"

# The transaction waits on a message box (firmware too old) when the session is about to end.
start_sim --model 2 --fault old-firmware --trace "$work/ending-box.trace"
run_case session-ends-at-message-box "com=$com"
stop_sim
if [ "$(grep -c -E 'editor +58 +"X"' "$work/ending-box.trace")" -ne 1 ]; then
  tail -n 20 "$work/ending-box.trace"
  echo "the session's end at an open message box did not end the link with X"
  exit 1
fi
echo "session-ends-at-message-box: the box was dismissed and the link ended with X"

echo "== Windows build: all passed"

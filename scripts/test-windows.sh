#!/usr/bin/env bash
# The Windows build under Wine: its unit tests, then tessera-cli.exe against tessera-sim on a
# pseudo-terminal that Wine's COM port leads to. Downloads and uploads at 57600 baud (Wine cannot
# set 14400 or 28800) of a compact and an extended model must give the bytes the Linux build
# gives; a unit that never answers must end in the connect failure. Only tessera's own lines
# are compared: Wine adds diagnostics of its own on stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/build-windows.sh
if [ ! -x build/sim/tessera-sim ] || [ ! -x build/cli/tessera-cli ]; then
  echo "== Linux build of tessera-sim and tessera-cli (the other end of the line, and the reference)"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_WERROR=ON >/dev/null
  cmake --build build -j "$(nproc)" --target tessera-sim tessera-cli
fi

wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
export WINEPREFIX=$root/build-windows/wine
# No Mono or Gecko installer dialogs: nothing here needs them, and CI has no display.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -d "$WINEPREFIX/dosdevices" ]; then
  echo "== Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi

work=$(mktemp -d)
# One wineserver for the whole run, started here: one that a test starts keeps that test's
# stderr and writes its own dumps into it.
/usr/lib/wine/wineserver -p >"$work/wineserver.log" 2>&1 </dev/null
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; fi
  rm -f "$WINEPREFIX/dosdevices/com$com"
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
com=7
trap cleanup EXIT

echo "== unit tests under Wine"
for test in image/image_tests device/device_tests import/import_tests sim/sim_tests \
  transfer/transfer_tests platform/windows/windows_platform_tests; do
  if ! "$wine" "build-windows/tests/$test.exe" --gtest_brief=1 >"$work/unit.log" 2>&1; then
    cat "$work/unit.log"
    echo "FAILED under Wine: $test"
    exit 1
  fi
  grep -E '^\[  PASSED  \]' "$work/unit.log" | sed "s|^|$test: |"
done

# Starts tessera-sim with the given options and points Wine's COM port at its pty.
start_sim() {
  mkdir -p "$work/ports"
  build/sim/tessera-sim --ports-dir "$work/ports" --com "$com" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    grep -q '^ready$' "$work/sim.out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^ready$' "$work/sim.out" || { cat "$work/sim.err"; echo "tessera-sim did not start"; exit 1; }
  ln -sfn "$(head -n 1 "$work/sim.out")" "$WINEPREFIX/dosdevices/com$com"
}

stop_sim() {
  kill -TERM "$sim_pid"
  wait "$sim_pid" || { cat "$work/sim.err"; echo "tessera-sim failed"; exit 1; }
  sim_pid=""
}

# Runs tessera-cli.exe, files named as Windows sees them (Z: is the root; a leading / would read
# as an option there).
win_cli() {
  "$wine" build-windows/cli/tessera-cli.exe "$@" 2>"$work/win.err" >"$work/win.out"
}
linux_cli() {
  XDG_CONFIG_HOME="$work/config" build/cli/tessera-cli "$@" 2>"$work/linux.err" >"$work/linux.out"
}
tessera_lines() {
  grep -a -v -E '^[0-9a-f]{4}:(err|fixme|warn|trace):|^0x[0-9a-f]+:|^\s+[0-9a-f]{4}: 0x|^wine: |^\s*$' "$1" | tr -d '\r' || true
}

mkdir -p "$work/config/tessera"
ln -sfn "$work/ports" "$work/config/tessera/ports"

for model in 2 3; do
  echo "== model $model: download and upload at 57600 baud, Windows build against Linux build"
  start_sim --model "$model" --store-upload "$work/stored-linux-$model.bin"
  linux_cli download --port "COM$com" --baud 57600 "$work/linux-$model.cvx"
  linux_cli upload --port "COM$com" --baud 57600 "$work/linux-$model.cvx"
  stop_sim
  start_sim --model "$model" --store-upload "$work/stored-win-$model.bin"
  win_cli download --port "COM$com" --baud 57600 "Z:$work/win-$model.cvx" ||
    { cat "$work/win.err"; echo "download failed under Wine"; exit 1; }
  win_cli upload --port "COM$com" --baud 57600 "Z:$work/win-$model.cvx" ||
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
win_cli download --port "COM$com" --baud 57600 "Z:$work/silent.cvx" || status=$?
stop_sim
tessera_lines "$work/win.err" >"$work/silent.err"
if [ "$status" -eq 0 ] || [ -e "$work/silent.cvx" ] ||
  ! grep -q '^Failed to connect to Corvane Video Processor' "$work/silent.err"; then
  cat "$work/win.err"
  echo "a silent unit did not end in the connect failure (exit $status)"
  exit 1
fi
tail -n 1 "$work/silent.err"

echo "== Windows build: all passed"

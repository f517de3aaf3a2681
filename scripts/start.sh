#!/usr/bin/env bash
# Installs what is missing, builds tessera, writes two sample configurations, starts tessera-sim
# playing a processor on COM 1 (a Damson unless --model says otherwise) and starts the editor
# window, so Download works at once; the simulator stops when the editor exits. Without a display
# it photographs the window instead.
#
# The simulator's COM1 alias goes into a ports folder of this session's own (TESSERA_PORTS_DIR),
# never the user's ~/.config/tessera/ports: a COM1 alias the user made for a real adapter stays as
# it was. The user's other aliases (COM2, COM3, ...) are linked into the session's folder, so real
# adapters remain reachable; the window reads and keeps the user's own settings.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/start.sh [--model 0|1|2|3|alder|birch|cedar|damson]"
  echo "  --model  the processor tessera-sim plays on COM 1 (default: 3, Damson)"
}

model=3
while [ $# -gt 0 ]; do
  case "$1" in
    --model) model="${2:-}"; shift 2 || { usage >&2; exit 2; } ;;
    --model=*) model="${1#--model=}"; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
case "$model" in
  0|alder|Alder) model=0 name=Alder ;;
  1|birch|Birch) model=1 name=Birch ;;
  2|cedar|Cedar) model=2 name=Cedar ;;
  3|damson|Damson) model=3 name=Damson ;;
  *) echo "start.sh: unknown model \"$model\"" >&2; usage >&2; exit 2 ;;
esac

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

samples="${TMPDIR:-/tmp}"
build/cli/tessera-cli sample "$samples/tessera-sample.cvx"
build/cli/tessera-cli sample "$samples/tessera-sample-damson.cvx" --extended
# The samples are files as the editor saves them: the Damson one carries the extended layout's
# marker, so it loads, imports and saves back as extended.
echo "Sample configurations to load, import or drop on the window:"
echo "  $samples/tessera-sample.cvx (as saved from an Alder, Birch or Cedar)"
echo "  $samples/tessera-sample-damson.cvx (as saved from a Damson)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: starting the editor on a virtual one to photograph it."
  exec scripts/screenshot.sh build/editor-window.png
fi

# The folder the window would use without this session, as the port mapping chooses it.
user_ports="$HOME/.config/tessera/ports"
case "${XDG_CONFIG_HOME:-}" in
  /*) user_ports="$XDG_CONFIG_HOME/tessera/ports" ;;  # a relative one is ignored, as by tessera
esac
[ -z "${TESSERA_PORTS_DIR:-}" ] || user_ports="$TESSERA_PORTS_DIR"
session=$(mktemp -d "${TMPDIR:-/tmp}/tessera-session-XXXXXX")
sim=""
stop_simulator() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
  rm -rf "$session"
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

mkdir "$session/ports"
for alias in "$user_ports"/COM*; do
  [ -L "$alias" ] || continue
  [ "$(basename "$alias")" = COM1 ] && continue
  ln -s "$(readlink -f "$alias")" "$session/ports/$(basename "$alias")"
done

build/sim/tessera-sim --ports-dir "$session/ports" --com 1 --model "$model" \
  >"$session/sim.out" &
sim=$!
for _ in $(seq 100); do
  grep -q '^ready$' "$session/sim.out" && break
  sleep 0.1
done
if ! grep -q '^ready$' "$session/sim.out"; then
  echo "start.sh: tessera-sim did not start" >&2
  exit 1
fi
echo "tessera-sim plays a $name on COM 1 ($(head -n 1 "$session/sim.out")) until the editor exits."
echo "Press \"Download Configuration From Video Processor\", then OK in the connect dialog."
TESSERA_PORTS_DIR="$session/ports" build/app/tessera

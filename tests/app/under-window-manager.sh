#!/usr/bin/env bash
# Runs a Qt test on a virtual X display of its own with openbox, so the window system's own
# activation and focus are what the test sees: under-window-manager.sh SOURCE_DIR PROGRAM [ARGS...]
set -euo pipefail
source_dir=$1
shift
work=$(mktemp -d)
# shellcheck source=../../scripts/virtual-display.sh
source "$source_dir/scripts/virtual-display.sh"
trap 'stop_virtual_display; rm -rf "$work"' EXIT
start_virtual_display "$work"
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- openbox:" && cat "$work/openbox.log" || true
fi
exit "$status"

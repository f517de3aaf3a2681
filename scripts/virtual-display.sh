# Sourced by the scripts that show windows under Wine: a virtual X display of their own, with a
# window manager (without one Wine draws no frames and stalls when a window closes).
#
# start_virtual_display WORK: starts Xvfb on the first free display and openbox on it, logs in
# WORK, exports DISPLAY, and returns once the manager runs (a window mapped while it is still
# starting can stay unmapped for good). stop_virtual_display ends both; call it on every way out.

virtual_display_pids=()

start_virtual_display() {
  local work=$1 display
  for display in $(seq 90 199); do
    [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] || break
  done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 </dev/null &
  virtual_display_pids=("$!")
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 "${virtual_display_pids[0]}" 2>/dev/null || { cat "$work/xvfb.log"; echo "Xvfb did not start"; return 1; }
    sleep 0.1
  done
  export DISPLAY=":$display"
  openbox --sm-disable >"$work/openbox.log" 2>&1 </dev/null &
  virtual_display_pids=("$!" "${virtual_display_pids[@]}")
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
}

stop_virtual_display() {
  local pid
  for pid in "${virtual_display_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  virtual_display_pids=()
}

#!/usr/bin/env bash
# Runs a command inside a private X session: an Xvfb server on a display
# number of its own, the openbox window manager and a D-Bus session bus (for
# AT-SPI). Everything started here is stopped again when the command ends.
#   with_x_session.sh COMMAND [ARG...]
set -euo pipefail

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
bus_pid=""
cleanup() {
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Xvfb picks a free display number itself and writes it to the pipe. Two
# sessions started at the same moment may pick the same number, and one of
# them loses it: that one starts again.
start_x() {
  rm -f "$work/display"
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if ! read -r -t 20 display_number <"$work/display"; then
    echo "with_x_session: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$display_number"

  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 200); do
    wm_running && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! wm_running; then
    echo "with_x_session: openbox did not start on $DISPLAY" >&2
    cat "$work/openbox.log" "$work/xvfb.log" >&2
    return 1
  fi
}
stop_x() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  wm_pid=""
  xvfb_pid=""
}
started=no
for attempt in 1 2 3; do
  if start_x; then started=yes; break; fi
  stop_x
  echo "with_x_session: starting again (attempt $((attempt + 1)))" >&2
  sleep 1
done
[ "$started" = yes ] || exit 1

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export GSETTINGS_BACKEND=memory
unset NO_AT_BRIDGE
dbus-daemon --session --fork --print-address=3 --print-pid=4 \
  3>"$work/bus.address" 4>"$work/bus.pid" </dev/null >/dev/null 2>"$work/dbus.log"
bus_pid=$(cat "$work/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS

"$@"

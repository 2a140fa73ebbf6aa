#!/usr/bin/env bash
# Runs a test program on a display server of its own, started for the run and stopped after it:
#   tests/ui/on_display.sh xvfb PROGRAM [ARGUMENTS...]
# xvfb: an X server (Debian's Xvfb) with no window manager, on Qt's xcb platform.
# The program must succeed and print nothing on standard error: whatever Qt prints there fails
# the run. Exits 77, which CTest counts as a skip, where the server is not installed.
set -euo pipefail

kind=$1
shift
work=$(mktemp -d)
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
status=0

case $kind in
  xvfb)
    command -v Xvfb >/dev/null || { echo "on_display: no Xvfb (Debian's xvfb)"; exit 77; }
    # Xvfb takes a free display number itself and writes it once it accepts clients.
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
      >"$work/server.log" 2>&1 &
    server=$!
    if ! read -r -t 10 number <"$work/display"; then
      echo "on_display: Xvfb did not start:" >&2
      cat "$work/server.log" >&2
      exit 1
    fi
    unset WAYLAND_DISPLAY
    DISPLAY=":$number" QT_QPA_PLATFORM=xcb timeout 60 "$@" 2>"$work/stderr" || status=$?
    ;;
  *)
    echo "usage: tests/ui/on_display.sh xvfb PROGRAM [ARGUMENTS...]" >&2
    exit 2
    ;;
esac

if [ -s "$work/stderr" ]; then
  echo "on_display: $1 printed on standard error:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
exit "$status"

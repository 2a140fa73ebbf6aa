#!/usr/bin/env bash
# Runs a test program on a display server of its own, started for the run and stopped after it:
#   tests/ui/on_display.sh xvfb PROGRAM [ARGUMENTS...]
#   tests/ui/on_display.sh weston [SCALE] PROGRAM [ARGUMENTS...]
# xvfb: an X server (Debian's Xvfb) with no window manager, on Qt's xcb platform.
# weston: a headless Wayland compositor (Debian's weston) with its desktop shell and one output at
# the given scale (default 1), on Qt's Wayland platform (Debian's qt6-wayland); weston starts the
# program itself once it takes clients, and ends when the program has ended.
# The program must succeed and print nothing on standard error: whatever Qt prints there fails
# the run. Exits 77, which CTest counts as a skip, where the server is not installed. Every wait
# is bounded, so a server that fails cannot hang the run.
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
# Under AddressSanitizer: Qt's X11 and Wayland platforms leave blocks at exit, in D-Bus, in
# libwayland-client and in plug-ins already unloaded, that LeakSanitizer reports with no frame of
# ours. The window's own leaks are looked for in the runs on the offscreen platform.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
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
  weston)
    command -v weston >/dev/null || { echo "on_display: no weston (Debian's weston)"; exit 77; }
    compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null ||
      { echo "on_display: no Qt Wayland platform (Debian's qt6-wayland)"; exit 77; }
    scale=1
    if [[ ${1:-} =~ ^[0-9]+$ ]]; then
      scale=$1
      shift
    fi
    # weston runs the program with WAYLAND_DISPLAY set to its socket; the program's end ends it.
    {
      echo '#!/usr/bin/env bash'
      printf 'QT_QPA_PLATFORM=wayland timeout 60 %s >%q 2>%q\n' "$(printf '%q ' "$@")" \
        "$work/stdout" "$work/stderr"
      printf 'echo $? >%q\n' "$work/status"
    } >"$work/program"
    chmod +x "$work/program"
    printf '[core]\nidle-time=0\n[autolaunch]\npath=%s\nwatch=true\n' "$work/program" \
      >"$work/weston.ini"
    unset DISPLAY WAYLAND_DISPLAY
    timeout 90 weston --config="$work/weston.ini" --backend=headless-backend.so \
      --socket=varnello-test --scale="$scale" --width=1280 --height=1024 \
      >"$work/server.log" 2>&1 || true
    if [ ! -s "$work/status" ]; then
      echo "on_display: weston did not run $1 to its end:" >&2
      cat "$work/server.log" >&2
      exit 1
    fi
    status=$(cat "$work/status")
    cat "$work/stdout"
    ;;
  *)
    echo "usage: tests/ui/on_display.sh xvfb|weston [SCALE] PROGRAM [ARGUMENTS...]" >&2
    exit 2
    ;;
esac

if [ -s "$work/stderr" ]; then
  echo "on_display: $1 printed on standard error:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
exit "$status"

#!/usr/bin/env bash
# Start-up to the finished picture on the screen: each program runs on its own Xvfb display under
# build/bench/damage_watch, which follows the X DAMAGE events of its windows and reports the time
# from its start to the last drawing that reached the screen (after a quiet second the program is
# stopped). build/program/varnello at 7 and 8 plys runs beside build/bench/minimal_window, an
# ordinary Qt Widgets window with the same kinds of widgets. The runs alternate, so both see the
# same machine; the medians are printed with the ratio that counts (target: at most 1.5).
#   scripts/startup-time.sh [runs]    (default 21; builds what it needs into build/)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-21}
window=build/program/varnello
minimal=build/bench/minimal_window
watch=build/bench/damage_watch

# The X server and the DAMAGE headers the watcher is built with.
source scripts/install-missing.sh
install_missing xvfb libxcb-damage0-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target varnello minimal_window damage_watch >/dev/null

# A display of our own: the first free number from 90 on. Without -noreset the server resets
# whenever its last client leaves, and the next program, started at that moment, cannot connect.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
runtime=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "startup-time: Xvfb did not start on :$display" >&2; exit 1; }
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime"

# Milliseconds from the start of the command to its last drawing on the screen.
to_last_drawing() {
  local out
  out=$("$watch" 1000 30000 "$@") || { echo "startup-time: $* failed" >&2; exit 1; }
  echo "${out%% *}"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times
for ((i = 0; i < runs; i++)); do
  times[minimal]+="$(to_last_drawing "$minimal")"$'\n'
  for plys in 7 8; do
    times[$plys]+="$(to_last_drawing "$window" "$plys")"$'\n'
  done
done

base=$(printf '%s' "${times[minimal]}" | median)
printf '%-40s %10s %8s\n' "to the last drawing (median of $runs, ms)" "ms" "ratio"
printf '%-40s %10.3f %8s\n' "ordinary Qt window" "$base" "1.00"
for plys in 7 8; do
  t=$(printf '%s' "${times[$plys]}" | median)
  printf '%-40s %10.3f %8.2f\n' "varnello, first picture, $plys plys" "$t" "$(awk -v a="$t" -v b="$base" 'BEGIN { print a / b }')"
done

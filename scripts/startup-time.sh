#!/usr/bin/env bash
# Start-up to first picture, measured on Qt's offscreen platform: build/program/varnello at 7 and
# 8 plys, started with VARNELLO_EXIT_AFTER_FIRST_PICTURE=1 so that it quits once its first pass
# has finished, beside build/bench/minimal_window, an empty Qt Widgets window that quits once
# painted. The runs alternate, so both see the same machine; the medians are printed with the
# ratio that counts (target: at most 1.5).
#   scripts/startup-time.sh [runs]    (default 21; expects a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-21}
window=build/program/varnello
minimal=build/bench/minimal_window
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

[ -x "$minimal" ] || { echo "startup-time: $minimal is missing; build first" >&2; exit 1; }
[ -x "$window" ] || { echo "startup-time: $window is missing; build first" >&2; exit 1; }

# Milliseconds from starting the command to its exit, with three decimals.
elapsed_ms() {
  local start end
  start=$(date +%s%N)
  timeout 120 "$@" >/dev/null 2>&1 || { echo "startup-time: $* failed" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 ))" | awk '{ printf "%.3f\n", $1 / 1000 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times
for ((i = 0; i < runs; i++)); do
  times[minimal]+="$(elapsed_ms "$minimal")"$'\n'
  for plys in 7 8; do
    times[$plys]+="$(VARNELLO_EXIT_AFTER_FIRST_PICTURE=1 elapsed_ms "$window" "$plys")"$'\n'
  done
done

base=$(printf '%s' "${times[minimal]}" | median)
printf '%-34s %10s %8s\n' "start-up (median of $runs, ms)" "ms" "ratio"
printf '%-34s %10.3f %8s\n' "minimal Qt window" "$base" "1.00"
for plys in 7 8; do
  t=$(printf '%s' "${times[$plys]}" | median)
  printf '%-34s %10.3f %8.2f\n' "varnello, first picture, $plys plys" "$t" "$(awk -v a="$t" -v b="$base" 'BEGIN { print a / b }')"
done

#!/usr/bin/env bash
# A cold pass beside a cold replay, each one pass in a fresh process: build/cli/varnello-cli
# --time gives the time of its first pass (the image canvas, after the picture is cleared), and
# build/bench/cold_replay the time of one replay of the same pass's operations, read from its
# trace, into QPainter. Every mode at five sizes from 320x240 to 3840x2160, 8 plys, seed 1. The
# two alternate on one pinned core, so both see the same moments of the machine; the medians and
# their ratio are printed beside the targets (at most 0.30 outlined, 0.25 filled and rendered).
#   scripts/pass-cold.sh [runs]    (default 21 of each; CORE=N pins to core N, default the last)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-21}
core=${CORE:-$(($(nproc) - 1))}
cli=build/cli/varnello-cli
replay=build/bench/cold_replay
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target varnello-cli cold_replay >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$out}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p'); pinned to core $core; $runs runs of each"
printf '%-9s %-10s %9s %9s %6s %7s %s\n' mode size "pass ms" "replay ms" ratio target met
for mode in outlined filled rendered; do
  target=0.25
  [ "$mode" = outlined ] && target=0.30
  for size in 320x240 588x336 1280x720 1920x1080 3840x2160; do
    scene=(--plys 8 --seed 1 --mode "$mode" --size "$size")
    "$cli" "${scene[@]}" --trace "$out/trace"
    : >"$out/pass"
    : >"$out/replay"
    for _ in $(seq "$runs"); do
      taskset -c "$core" "$cli" "${scene[@]}" -o /dev/null --format bmp --time 2>&1 >/dev/null |
        awk '$1 == "pass" { print $2 }' >>"$out/pass"
      taskset -c "$core" "$replay" "$out/trace" "$size" | awk '$1 == "replay" { print $2 }' >>"$out/replay"
    done
    pass=$(median <"$out/pass")
    played=$(median <"$out/replay")
    awk -v m="$mode" -v s="$size" -v p="$pass" -v r="$played" -v t="$target" 'BEGIN {
      ratio = p / r
      printf "%-9s %-10s %9.3f %9.3f %6.3f %7s %s\n", m, s, p, r, ratio, "<= " t, (ratio <= t) ? "met" : "NOT met"
    }'
  done
done

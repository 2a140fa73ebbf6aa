#!/usr/bin/env bash
# The wall time of a batch of small pictures: 100 runs of
# `varnello-cli --plys 8 --seed N -o x.png`, N from 1 to 100, pinned to one CPU. Given several
# programs (a build of another commit beside build/cli/varnello-cli, say), the batches take turns
# within each round, so that a busy moment of the shared machine falls on all of them; the median
# of the rounds is printed for each program, for the batch and for one run, and for each program
# after the first its median over the first's.
#   scripts/batch-time.sh [rounds] [program...]
#   (default 7 rounds of build/cli/varnello-cli; CORE=N pins to core N, default the last)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-7}
shift || true
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(build/cli/varnello-cli)
core=${CORE:-$(($(nproc) - 1))}
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "batch-time: $program is missing; build first" >&2; exit 1; }
done
# As a user runs it: no platform or theme named, so the program chooses its own.
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Milliseconds that the 100 runs of the program take.
batch_ms() {
  local start end seed
  start=$(date +%s%N)
  for seed in $(seq 100); do
    taskset -c "$core" "$1" --plys 8 --seed "$seed" -o "$out/x.png"
  done
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

declare -A times
for _ in $(seq "$rounds"); do
  for program in "${programs[@]}"; do
    times[$program]+="$(batch_ms "$program") "
  done
done

first=
for program in "${programs[@]}"; do
  # shellcheck disable=SC2086  # the times are words by design
  sorted=$(printf '%s\n' ${times[$program]} | sort -n)
  median=$(echo "$sorted" | sed -n "$(((rounds + 1) / 2))p")
  echo "$program: 100 runs in $median ms, $(awk -v m="$median" 'BEGIN { printf "%.1f", m / 100 }') ms a run" \
       "(median of $rounds rounds on core $core; rounds $(echo "$sorted" | head -1) to $(echo "$sorted" | tail -1) ms)"
  if [ -z "$first" ]; then
    first=$median
  else
    echo "  / ${programs[0]}: $(awk -v m="$median" -v f="$first" 'BEGIN { printf "%.2f", m / f }')"
  fi
done

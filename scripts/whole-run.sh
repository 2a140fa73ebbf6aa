#!/usr/bin/env bash
# A whole command as a user runs it: its wall-clock time, its CPU time and its peak memory. The
# command runs the given number of times, one after another on one pinned core, under GNU time;
# the median of each measure over the runs is printed (each measure's own median, so the four
# may come from different runs). The command's standard output is dropped, and its standard
# error is shown only when it fails.
#   scripts/whole-run.sh runs command [argument...]
#   (CORE=N pins to core N, default the last)
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: scripts/whole-run.sh runs command [argument...]" >&2; exit 2; }
runs=$1
shift
core=${CORE:-$(($(nproc) - 1))}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for _ in $(seq "$runs"); do
  if ! taskset -c "$core" /usr/bin/time -a -o "$out/times" -f '%e %U %S %M' "$@" >/dev/null 2>"$out/err"; then
    echo "whole-run: $* failed:" >&2
    cat "$out/err" >&2
    exit 1
  fi
done

# The median of one column of the times.
median() {
  awk -v c="$1" '{ print $c }' "$out/times" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "$*"
echo "  medians of $runs runs on core $core: $(median 1) s wall, $(median 2) s user," \
     "$(median 3) s system, $(median 4) kB peak resident"

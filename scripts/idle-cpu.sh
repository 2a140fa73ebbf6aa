#!/usr/bin/env bash
# CPU used by build/program/varnello while its picture stands: the program is started at the
# given depth on Qt's offscreen platform, given a few seconds for its first picture, and then its
# user and system time (from /proc) is read at the start and the end of an idle interval. With no
# timers and no polling the difference is zero clock ticks.
#   scripts/idle-cpu.sh [plys] [idle seconds]    (defaults 8 and 5; expects a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."

plys=${1:-8}
idle=${2:-5}
window=build/program/varnello
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

[ -x "$window" ] || { echo "idle-cpu: $window is missing; build first" >&2; exit 1; }

# utime + stime of the process, in clock ticks (fields 14 and 15 of /proc/PID/stat; the command
# name in field 2 holds no spaces here).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

"$window" "$plys" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
sleep 3
kill -0 "$pid" 2>/dev/null || { echo "idle-cpu: $window ended early" >&2; exit 1; }
before=$(cpu_ticks "$pid")
sleep "$idle"
after=$(cpu_ticks "$pid")
ticks=$((after - before))
hz=$(getconf CLK_TCK)
echo "idle CPU of varnello at $plys plys over ${idle} s: $ticks ticks ($(awk -v t="$ticks" -v h="$hz" 'BEGIN { printf "%.0f", t * 1000 / h }') ms of CPU; start-up took $before ticks)"
[ "$ticks" -eq 0 ]

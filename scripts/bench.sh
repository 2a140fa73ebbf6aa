#!/usr/bin/env bash
# Builds Varnello with its benchmarks into build/ and runs them: generation beside its random
# draws, landscape load and save, whole passes on the trace and picture canvases beside the
# replay of their own operations, allocations per pass, the image canvas beside QPainter, the
# PNG writing beside the pass, the refinement of an 8-ply landscape beside its random draws with
# the refined heightmap's command beside its PNG alone, and the mesh exports of the command line
# beside its .r16 heightmap of the same refinement. Each figure is the median of five
# repetitions, interleaved so that a busy moment of the machine does not fall on one side of a
# ratio only; they run pinned to one core, so that the scheduler does not move them between the
# two sides of a ratio. The table of figures and ratios goes to standard output; the runs' JSON
# stays in build/bench/results/, from which scripts/bench_table.py prints the table again.
#   scripts/bench.sh [extra Google Benchmark options, e.g. --benchmark_min_time=0.1]
#   (CORE=N pins to core N, default the last)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target terrain_bench render_bench export_bench minimal_window >/dev/null

out=build/bench/results
mkdir -p "$out"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$runtime}
options=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true
         --benchmark_enable_random_interleaving=true --benchmark_format=json "$@")

core=${CORE:-$(($(nproc) - 1))}

echo "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p'); pinned to core $core" >&2
taskset -c "$core" build/bench/terrain_bench "${options[@]}" >"$out/terrain.json"
taskset -c "$core" build/bench/render_bench "${options[@]}" >"$out/render.json"
taskset -c "$core" build/bench/export_bench "${options[@]}" >"$out/export.json"
python3 scripts/bench_table.py "$out/terrain.json" "$out/render.json" "$out/export.json"

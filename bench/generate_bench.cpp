#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/counting_allocator.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/random.h"

namespace {

// A run of equal draws: count calls of Random(n).
struct DrawRun {
    std::uint32_t n;
    std::uint64_t count;
};

// Random calls made by Subdivide alone for a generation at the given depth.
std::uint64_t SubdivideDraws(std::uint8_t plys) {
    terrain::SeedRandom(1);
    terrain::Plys = plys;
    terrain::NewTerrain();
    const std::uint64_t before = terrain::RandomCalls();
    terrain::Subdivide(terrain::CornerA, terrain::CornerB, terrain::CornerC, terrain::Plys);
    return terrain::RandomCalls() - before;
}

// The arguments of the Random calls of one generation at the given depth, counted rather than
// derived: the corners' draws, then, level by level, the draws that the step from one depth to
// the next adds. Only the order within the levels differs from the generation's depth-first one.
std::vector<DrawRun> GenerationDraws(std::uint8_t plys) {
    std::vector<DrawRun> runs;
    terrain::SeedRandom(1);
    terrain::Plys = plys;
    terrain::NewTerrain();
    runs.push_back({3000, terrain::RandomCalls()});
    const auto amplitudes = terrain::Amplitude;
    for (std::uint8_t depth = 1; depth < plys; ++depth) {
        const std::uint16_t level = static_cast<std::uint16_t>(plys - depth + 1);
        runs.push_back({amplitudes[level], SubdivideDraws(static_cast<std::uint8_t>(depth + 1)) -
                                               SubdivideDraws(depth)});
    }
    terrain::Plys = plys;
    return runs;
}

void ReportDraws(benchmark::State& state, std::uint64_t draws) {
    state.counters["draws"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}

// A whole generation at each depth, as the window and the command line make one.
void BM_Generate(benchmark::State& state) {
    terrain::SeedRandom(1);
    terrain::Plys = static_cast<std::uint8_t>(state.range(0));
    const bench::AllocationMeter meter;
    for (auto _ : state) {
        terrain::GenerateTerrain();
        benchmark::DoNotOptimize(terrain::VertexGrid.data());
    }
    meter.Report(state);
    ReportDraws(state, terrain::RandomCalls());
}
BENCHMARK(BM_Generate)->DenseRange(1, 8);

// The generator alone: the same Random(n) calls as one generation at the depth, without the grid.
// Generation's cost on top of its random numbers is the ratio of the two.
void BM_RandomDraws(benchmark::State& state) {
    const std::vector<DrawRun> runs = GenerationDraws(static_cast<std::uint8_t>(state.range(0)));
    terrain::SeedRandom(1);
    for (auto _ : state) {
        for (const DrawRun& run : runs) {
            for (std::uint64_t i = 0; i < run.count; ++i) {
                benchmark::DoNotOptimize(terrain::Random(run.n));
            }
        }
    }
    ReportDraws(state, terrain::RandomCalls());
}
BENCHMARK(BM_RandomDraws)->DenseRange(1, 8);

}  // namespace

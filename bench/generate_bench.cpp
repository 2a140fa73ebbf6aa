#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/counting_allocator.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/random.h"
#include "tests/support/random_sequence.h"

namespace {

// A run of equal draws: count calls of Random(n).
struct DrawRun {
    std::uint32_t n;
    std::uint64_t count;
};

// The draws that make takes right after SeedRandom(1) at the given depth.
template <typename Make>
std::uint64_t DrawsAt(std::uint8_t plys, Make make) {
    terrain::Plys = plys;
    return test_support::DrawsAfterSeed(1, make).value();
}

// Random calls made by Subdivide alone for a generation at the given depth.
std::uint64_t SubdivideDraws(std::uint8_t plys) {
    return DrawsAt(plys, [] { terrain::GenerateTerrain(); }) - DrawsAt(plys, terrain::NewTerrain);
}

// The arguments of the Random calls of one generation at the given depth, counted rather than
// derived: the corners' draws, then, level by level, the draws that the step from one depth to
// the next adds. Only the order within the levels differs from the generation's depth-first one.
std::vector<DrawRun> GenerationDraws(std::uint8_t plys) {
    std::vector<DrawRun> runs{{3000, DrawsAt(plys, terrain::NewTerrain)}};
    const auto amplitudes = terrain::Amplitude;
    for (std::uint8_t depth = 1; depth < plys; ++depth) {
        const std::uint16_t level = static_cast<std::uint16_t>(plys - depth + 1);
        runs.push_back({amplitudes[level], SubdivideDraws(static_cast<std::uint8_t>(depth + 1)) -
                                               SubdivideDraws(depth)});
    }
    terrain::Plys = plys;
    return runs;
}

// The draws of one generation at the depth after SeedRandom(1), which BM_RandomDraws repeats.
void ReportDraws(benchmark::State& state, const std::vector<DrawRun>& runs) {
    std::uint64_t draws = 0;
    for (const DrawRun& run : runs) draws += run.count;
    state.counters["draws"] = static_cast<double>(draws);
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
    ReportDraws(state, GenerationDraws(static_cast<std::uint8_t>(state.range(0))));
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
    ReportDraws(state, runs);
}
BENCHMARK(BM_RandomDraws)->DenseRange(1, 8);

}  // namespace

#include <benchmark/benchmark.h>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/random.h"

namespace {

// A whole generation at each depth, as the window and the command line make one.
void BM_Generate(benchmark::State& state) {
    terrain::SeedRandom(1);
    terrain::Plys = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        terrain::NewTerrain();
        terrain::Subdivide(terrain::CornerA, terrain::CornerB, terrain::CornerC, terrain::Plys);
        benchmark::DoNotOptimize(terrain::VertexGrid.data());
    }
}
BENCHMARK(BM_Generate)->DenseRange(1, 8);

}  // namespace

// Refinement of an 8-ply landscape by 1 to 5 levels beside its random draws alone (the same
// offsets with the same amplitudes, without the lattice), and the whole command that refines it
// to 13 plys and writes the 4097 x 4097 16-bit PNG with its sidecar beside the writing of the
// same PNG alone: its encoding and the file's write, sync and rename. The solid over a lattice
// refined 2 to 4 levels (up to 4.2 million triangles), and its PLY bytes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cli/export_commands.h"
#include "cli/run.h"
#include "export/heightmap.h"
#include "export/mesh.h"
#include "export/ply.h"
#include "export/refine.h"
#include "files/safe_file.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "tests/support/cli_run.h"
#include "tests/support/landscapes.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t Seed = 42;

// How many offsets a refinement of the grid in memory draws: the refined lattice's new vertices.
std::uint64_t OffsetsDrawn(std::uint8_t levels) {
    const auto vertices = [](std::uint64_t side) { return (side + 1) * (side + 2) / 2; };
    return vertices(std::uint64_t{terrain::GridSize} << levels) - vertices(terrain::GridSize);
}

void BM_Refine(benchmark::State& state) {
    test_support::GenerateSeeded(8, Seed);
    const auto levels = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        const exporter::RefinedLattice lattice(levels, Seed);
        benchmark::DoNotOptimize(lattice.Z(0, 0));
    }
    state.counters["draws"] = static_cast<double>(OffsetsDrawn(levels));
}
BENCHMARK(BM_Refine)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// The offsets of one refinement, level by level with its halving amplitude, summed so that none
// can be left out.
void BM_RefineDraws(benchmark::State& state) {
    test_support::GenerateSeeded(8, Seed);
    const auto levels = static_cast<std::uint8_t>(state.range(0));
    std::vector<std::uint64_t> perLevel;
    for (std::uint8_t level = 1; level <= levels; ++level) {
        perLevel.push_back(OffsetsDrawn(level) - OffsetsDrawn(level - 1));
    }
    for (auto _ : state) {
        const exporter::RefineRandom random(Seed);
        double amplitude = terrain::Amplitude[1];
        double sum = 0;
        for (const std::uint64_t draws : perLevel) {
            for (std::uint64_t k = 0; k < draws; ++k) sum += random.Offset(k, amplitude);
            amplitude *= 0.5;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["draws"] = static_cast<double>(OffsetsDrawn(levels));
}
BENCHMARK(BM_RefineDraws)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_RefinedSolid(benchmark::State& state) {
    test_support::GenerateSeeded(8, Seed);
    const exporter::RefinedLattice lattice(static_cast<std::uint8_t>(state.range(0)), Seed);
    std::size_t triangles = 0;
    for (auto _ : state) {
        const exporter::Mesh mesh = exporter::BuildSolid(lattice, {});
        triangles = mesh.triangles.size();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_RefinedSolid)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);

// The solid made once outside the loop: numbering its vertices and writing the bytes alone.
void BM_RefinedPlyBytes(benchmark::State& state) {
    test_support::GenerateSeeded(8, Seed);
    const exporter::Mesh mesh = exporter::BuildSolid(
        exporter::RefinedLattice(static_cast<std::uint8_t>(state.range(0)), Seed), {});
    for (auto _ : state) {
        const std::string bytes = exporter::PlyBytes(mesh, "a refined landscape");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
}
BENCHMARK(BM_RefinedPlyBytes)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);

// varnello-cli --plys 8 --seed 42 --refine 5 --heightmap FILE.png, in process.
void BM_RefinedHeightmapCommand(benchmark::State& state) {
    const test_support::TempDir dir;
    const std::vector<std::string> args = {
        "--plys",   "8", "--seed",      std::to_string(Seed),
        "--refine", "5", "--heightmap", (dir / "h.png").string()};
    for (auto _ : state) {
        if (test_support::RunCliWith(args).status != 0) state.SkipWithError("the command failed");
    }
}
BENCHMARK(BM_RefinedHeightmapCommand)->Unit(benchmark::kMillisecond);

// The same PNG, its grays made once outside the loop: encoding and writing alone.
void BM_HeightmapPngAlone(benchmark::State& state) {
    const test_support::TempDir dir;
    test_support::GenerateSeeded(8, Seed);
    const exporter::Heightmap map =
        exporter::LatticeHeightmap(exporter::RefinedLattice(5, exporter::LandscapeHash()));
    files::WriteError error;
    for (auto _ : state) {
        std::string png;
        std::string why;
        if (!cli::HeightmapPng(map, "a refined landscape", png, why)) {
            state.SkipWithError(why.c_str());
        } else if (!files::WriteWhole(dir / "h.png", png, error)) {
            state.SkipWithError("cannot write");
        }
    }
}
BENCHMARK(BM_HeightmapPngAlone)->Unit(benchmark::kMillisecond);

}  // namespace

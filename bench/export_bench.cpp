// Refinement of an 8-ply landscape by 1 to 5 levels beside its random draws alone (the same
// offsets with the same amplitudes, without the lattice), and the whole command that refines it
// to 13 plys and writes the 4097 x 4097 16-bit PNG with its sidecar beside the writing of the
// same PNG alone: its encoding and the file's write, sync and rename. The ground resampled for
// the generated landscape and for a hostile file whose facets all overlap. Heightmap PNGs beside
// libdeflate at level 1 on the same filtered rows. The mesh exports are in mesh_bench.cpp.

#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/export_commands.h"
#include "cli/run.h"
#include "export/heightmap.h"
#include "export/png.h"
#include "export/refine.h"
#include "files/safe_file.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "tests/support/cli_run.h"
#include "tests/support/landscapes.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t Seed = 42;

// A writer that appends what it is handed to bytes.
exporter::WriteBytes Gather(std::string& bytes) {
    return [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    };
}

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

// The ground resampled onto 1025 to 8193 cells a side, for the generated landscape (hostile 0)
// and for a file of the same depth whose every facet covers the whole ground (hostile 1): each
// vertex at one of three points at the 16-bit limits, heights at the limits too.
void BM_GroundResample(benchmark::State& state) {
    if (state.range(0) == 0) {
        test_support::GenerateSeeded(8, Seed);
    } else {
        test_support::PutFacetsOverTheWholeGround(8, test_support::GroundLimits);
    }
    const exporter::RefinedLattice lattice(0, exporter::LandscapeHash());
    const auto cells = static_cast<std::uint16_t>(state.range(1));
    for (auto _ : state) {
        const std::optional<exporter::Heightmap> map = exporter::GroundHeightmap(lattice, cells);
        benchmark::DoNotOptimize(map->gray.data());
    }
}
BENCHMARK(BM_GroundResample)
    ->ArgsProduct({{0, 1}, {1025, 4097, 8193}})
    ->ArgNames({"hostile", "cells"})
    ->Unit(benchmark::kMillisecond);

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
        if (!cli::HeightmapPng(map, "a refined landscape", {Gather(png)}, why)) {
            state.SkipWithError(why.c_str());
        } else if (!files::WriteWhole(dir / "h.png", png, error)) {
            state.SkipWithError("cannot write");
        }
    }
}
BENCHMARK(BM_HeightmapPngAlone)->Unit(benchmark::kMillisecond);

// The heightmaps whose PNGs are compared: lattices and ground at 1025 and 4097 a side, of the
// 8-ply landscape of seed 42; the unrefined ground is made of flat facets 8 and 32 cells wide,
// the rest is rough.
struct HeightmapCase {
    exporter::Layout layout;
    std::uint16_t side;
    std::uint8_t refine;
};
constexpr HeightmapCase HeightmapCases[] = {
    {exporter::Layout::Lattice, 1025, 3}, {exporter::Layout::Lattice, 4097, 5},
    {exporter::Layout::Ground, 1025, 0},  {exporter::Layout::Ground, 4097, 0},
    {exporter::Layout::Ground, 4097, 5},
};

exporter::Heightmap CaseHeightmap(const HeightmapCase& c) {
    test_support::GenerateSeeded(8, Seed);
    const exporter::RefinedLattice lattice(c.refine, exporter::LandscapeHash());
    return c.layout == exporter::Layout::Lattice ? exporter::LatticeHeightmap(lattice)
                                                 : *exporter::GroundHeightmap(lattice, c.side);
}

// One heightmap's PNG (writer 0: ours, as the command line writes it, into memory), beside
// libdeflate at level 1 compressing the same filtered rows, made once outside the loop (writer
// 1), and the filtering of the rows alone (writer 2).
void BM_HeightmapPng(benchmark::State& state) {
    const HeightmapCase& c = HeightmapCases[state.range(0)];
    const exporter::Heightmap map = CaseHeightmap(c);
    const auto side = static_cast<std::size_t>(map.side);
    std::vector<std::uint8_t> rows(side * (2 * side + 1));
    exporter::FilterGrayRows(map.gray, map.side, rows);
    std::size_t bytes = 0;
    for (auto _ : state) {
        switch (state.range(1)) {
        case 0: {
            std::string png;
            std::string why;
            if (!cli::HeightmapPng(map, "a landscape", {Gather(png)}, why)) {
                state.SkipWithError(why.c_str());
            }
            bytes = png.size();
            break;
        }
        case 1: {
            libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
            const std::size_t bound = libdeflate_zlib_compress_bound(compressor, rows.size());
            const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
            bytes =
                libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out.get(), bound);
            libdeflate_free_compressor(compressor);
            break;
        }
        default:
            exporter::FilterGrayRows(map.gray, map.side, rows);
            benchmark::DoNotOptimize(rows.data());
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HeightmapPng)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(HeightmapCases) - 1, 1), {0, 1, 2}})
    ->ArgNames({"map", "writer"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

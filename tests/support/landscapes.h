#pragma once
// Landscapes for tests: one generated as the program makes it, landscape files built in code from
// their records, and broken files named for their fault.

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/random.h"
#include "terrain/state.h"
#include "terrain/vertex.h"

namespace test_support {

inline void GenerateSeeded(std::uint8_t plys, std::uint32_t seed) {
    terrain::SeedRandom(seed);
    terrain::Plys = plys;
    terrain::GenerateTerrain();
}

// Writes the landscape that this depth and seed generate to file and returns its grid, leaving
// the module state as it was; false when the file cannot be written.
inline bool SaveSeeded(std::uint8_t plys, std::uint32_t seed, const std::filesystem::path& file,
                       std::array<terrain::TVertex, terrain::MaxVertices>& grid) {
    const terrain::TerrainStateGuard keep;
    GenerateSeeded(plys, seed);
    grid = terrain::VertexGrid;
    return terrain::SaveLandscape(file);
}

// The depth byte, then each record's X, Y and Z as signed 16-bit little-endian values.
inline std::vector<std::uint8_t> LandscapeBytes(std::uint8_t depth,
                                                std::span<const terrain::TVertex> records) {
    std::vector<std::uint8_t> bytes{depth};
    for (const terrain::TVertex& v : records) {
        for (const std::int16_t c : {v.X, v.Y, v.Z}) {
            const auto u = static_cast<std::uint16_t>(c);
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    }
    return bytes;
}

// An 8-ply landscape in grid order that no generation makes, as a file from anywhere may hold it:
// its corners spread wide and every other vertex on one of two lines 5 units apart, at an X and
// a height drawn from the seed, so its facets overlap across the whole map and thousands of them
// are slivers.
inline std::vector<terrain::TVertex> SliverLandscape(std::uint32_t seed) {
    constexpr std::int32_t cells = 128;
    std::minstd_rand draw(seed);
    const auto between = [&draw](std::int32_t low, std::int32_t high) {
        return static_cast<std::int16_t>(low +
                                         static_cast<std::int32_t>(draw() % (high - low + 1)));
    };
    std::vector<terrain::TVertex> records;
    for (std::int32_t i = 0; i <= cells; ++i) {
        for (std::int32_t j = 0; i + j <= cells; ++j) {
            const std::int16_t z = between(-3000, 3000);
            if (i == cells) {
                records.push_back(terrain::MakeVertex(0, 30000, z));  // corner C
            } else if (i == 0 && (j == 0 || j == cells)) {
                records.push_back(terrain::MakeVertex(j == 0 ? -30000 : 30000, -30000, z));
            } else {
                records.push_back(
                    terrain::MakeVertex(between(-32768, 32767), draw() % 3 == 0 ? 5 : 0, z));
            }
        }
    }
    return records;
}

// Three ground points at the 16-bit limits, which spread PutFacetsOverTheWholeGround's facets
// over the widest ground a file can hold.
inline constexpr std::array<std::array<std::int16_t, 2>, 3> GroundLimits{
    {{-32768, -32768}, {32767, -32768}, {-32768, 32767}}};

// A landscape no generation makes, put into the grid at this depth: every vertex at one of the
// three ground points, taken in turn along the rows and columns, so that every facet, up and
// down, covers the whole triangle between them; heights alternate between the 16-bit limits.
inline void PutFacetsOverTheWholeGround(std::uint8_t plys,
                                        const std::array<std::array<std::int16_t, 2>, 3>& points) {
    terrain::Plys = plys;
    terrain::NewTerrain();
    const std::int32_t n = terrain::GridSize;
    for (std::int32_t i = 0; i <= n; ++i) {
        for (std::int32_t j = 0; i + j <= n; ++j) {
            const std::array<std::int16_t, 2>& at =
                points[static_cast<std::size_t>((i + 2 * j) % 3)];
            const auto z = static_cast<std::int16_t>((i + j) % 2 == 0 ? 32767 : -32768);
            terrain::PutVertex(terrain::MakeAddr(i, j, n - i - j),
                               terrain::MakeVertex(at[0], at[1], z));
        }
    }
}

// A file the loader must refuse, and the reason it gives.
struct BrokenLandscape {
    const char* fault;
    std::vector<std::uint8_t> bytes;
    const char* reason;

    // The fault as a file name: "depth-byte-9.vn".
    std::string FileName() const {
        std::string name = fault;
        for (char& c : name) c = c == ' ' ? '-' : c;
        return name + ".vn";
    }
};

inline std::vector<BrokenLandscape> BrokenLandscapes() {
    std::vector<std::uint8_t> oneShort(terrain::LandscapeFileSize(3) - 1, 0);
    oneShort[0] = 3;
    return {
        {"empty", {}, "not a landscape file: the file is empty"},
        {"depth byte 0",
         {0, 1, 2, 3, 4, 5, 6},
         "not a landscape file: depth byte 0 (must be 1 to 8)"},
        {"depth byte 9", std::vector<std::uint8_t>(60000, 9),
         "not a landscape file: depth byte 9 (must be 1 to 8)"},
        {"one byte short", oneShort, "file ends after 90 of 91 bytes"},
        {"depth alone", {8}, "file ends after 1 of 50311 bytes"},
    };
}

}  // namespace test_support

#pragma once
// Small hand-made landscapes: the grid of a given depth filled with the vertices listed, in grid
// order (at 1 ply: CornerB, CornerA, CornerC); and generated ones at a sea level.

#include <cstdint>
#include <initializer_list>

#include "export/heightmap.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "tests/support/landscapes.h"

namespace export_test {

inline void SetGrid(std::uint8_t plys, std::initializer_list<terrain::TVertex> vertices) {
    terrain::Plys = plys;
    terrain::NewTerrain();
    std::size_t i = 0;
    for (const terrain::TVertex& v : vertices) terrain::VertexGrid[i++] = v;
}

// A landscape as the command line generates it: its corners drawn around the sea level.
inline void Generated(std::uint8_t plys, std::uint32_t seed, std::uint16_t seaLevel) {
    terrain::SeaLevel = seaLevel;
    test_support::GenerateSeeded(plys, seed);
}

// The plane z = 100 + x + 2y at 1 ply over the right triangle B (0, 0), A (1000, 0),
// C (0, 1000), and its ground resampled onto 10 x 10 cells of 100: centre (row r, column k) at
// X = 50 + 100 k, Y = 950 - 100 r, inside the triangle when k <= r.
inline exporter::Heightmap PlaneGround() {
    SetGrid(1, {terrain::MakeVertex(0, 0, 100), terrain::MakeVertex(1000, 0, 1100),
                terrain::MakeVertex(0, 1000, 2100)});
    return *exporter::GroundHeightmap(exporter::RefinedLattice(0, 0), 10);
}

}  // namespace export_test

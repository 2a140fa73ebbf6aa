#pragma once
// Small hand-made landscapes: the grid of a given depth filled with the vertices listed, in grid
// order (at 1 ply: CornerB, CornerA, CornerC).

#include <cstdint>
#include <initializer_list>

#include "terrain/generate.h"
#include "terrain/grid.h"

namespace export_test {

inline void SetGrid(std::uint8_t plys, std::initializer_list<terrain::TVertex> vertices) {
    terrain::Plys = plys;
    terrain::NewTerrain();
    std::size_t i = 0;
    for (const terrain::TVertex& v : vertices) terrain::VertexGrid[i++] = v;
}

}  // namespace export_test

#pragma once
// The terrain module's variables as one value. The about picture and tests make landscapes of
// their own; they take the state first and restore it after, so the window's landscape stays as
// it was. The generator's state is not part of it: nothing puts a random sequence back.

#include <array>
#include <cstdint>
#include <tuple>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "terrain/vertex.h"

namespace terrain {

struct TerrainState {
    std::uint8_t Plys;
    std::uint16_t GridSize, RowCount, VertexCount;
    std::array<TVertex, MaxVertices> VertexGrid;
    TVertexAddr CornerA, CornerB, CornerC;
    std::array<std::uint16_t, 9> Amplitude;
    std::uint16_t SeaLevel;

    static TerrainState Current() {
        return {terrain::Plys,       terrain::GridSize, terrain::RowCount, terrain::VertexCount,
                terrain::VertexGrid, terrain::CornerA,  terrain::CornerB,  terrain::CornerC,
                terrain::Amplitude,  terrain::SeaLevel};
    }

    void Restore() const {
        std::tie(terrain::Plys, terrain::GridSize, terrain::RowCount, terrain::VertexCount,
                 terrain::VertexGrid, terrain::CornerA, terrain::CornerB, terrain::CornerC,
                 terrain::Amplitude, terrain::SeaLevel) =
            std::tie(Plys, GridSize, RowCount, VertexCount, VertexGrid, CornerA, CornerB, CornerC,
                     Amplitude, SeaLevel);
    }
};

}  // namespace terrain

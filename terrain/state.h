#pragma once
// The terrain module's variables as one value. The about picture, the command line's sea-level
// sweep and tests make landscapes or change settings of their own; they take the state first and
// restore it after, so the window's landscape stays as it was. The generator's state is not part
// of it: nothing puts a random sequence back.

#include <array>
#include <cstdint>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/module_state.h"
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

    static TerrainState Current() { return TakeState<TerrainState>(); }
    void Restore() const { PutState(*this); }

    template <typename State, typename Visit>
    static void EachVariable(State& state, Visit visit) {
        visit(terrain::Plys, state.Plys);
        visit(terrain::GridSize, state.GridSize);
        visit(terrain::RowCount, state.RowCount);
        visit(terrain::VertexCount, state.VertexCount);
        visit(terrain::VertexGrid, state.VertexGrid);
        visit(terrain::CornerA, state.CornerA);
        visit(terrain::CornerB, state.CornerB);
        visit(terrain::CornerC, state.CornerC);
        visit(terrain::Amplitude, state.Amplitude);
        visit(terrain::SeaLevel, state.SeaLevel);
    }
};

using TerrainStateGuard = StateGuard<TerrainState>;

}  // namespace terrain

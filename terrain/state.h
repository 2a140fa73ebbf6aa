#pragma once
// The terrain module's variables, listed once, and their values as one value. The about picture,
// the command line's sea-level sweep and tests make landscapes or change settings of their own;
// they take the state first and restore it after, so the window's landscape stays as it was. The
// generator's state is not part of it: nothing puts a random sequence back.

#include <tuple>

#include "module_state/module_state.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace terrain {

inline constexpr std::tuple TerrainVariables{
    module_state::Variable{"Plys", Plys},
    module_state::Variable{"GridSize", GridSize},
    module_state::Variable{"RowCount", RowCount},
    module_state::Variable{"VertexCount", VertexCount},
    module_state::Variable{"VertexGrid", VertexGrid},
    module_state::Variable{"CornerA", CornerA},
    module_state::Variable{"CornerB", CornerB},
    module_state::Variable{"CornerC", CornerC},
    module_state::Variable{"Amplitude", Amplitude},
    module_state::Variable{"SeaLevel", SeaLevel},
};

using TerrainState = module_state::State<TerrainVariables>;
using TerrainStateGuard = module_state::Guard<TerrainState>;

}  // namespace terrain

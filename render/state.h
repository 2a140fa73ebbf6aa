#pragma once
// The render module's variables, listed once, and their values as one value. The about picture
// and tests draw with settings of their own; they take the state first and restore it after, so
// the window's drawing settings and its pass stay as they were.

#include <tuple>

#include "module_state/module_state.h"
#include "render/colors.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/settings.h"

namespace render {

inline constexpr std::tuple RenderVariables{
    module_state::Variable{"DrawMode", DrawMode},
    module_state::Variable{"OutputWidth", OutputWidth},
    module_state::Variable{"OutputHeight", OutputHeight},
    module_state::Variable{"LandColors", LandColors},
    module_state::Variable{"WaterColors", WaterColors},
    module_state::Variable{"WallColors", WallColors},
    module_state::Variable{"Drawing", Drawing},
    module_state::Variable{"AbortRequested", AbortRequested},
};

using RenderState = module_state::State<RenderVariables>;
using RenderStateGuard = module_state::Guard<RenderState>;

}  // namespace render

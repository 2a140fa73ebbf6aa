#pragma once
// The render module's variables as one value. The about picture and tests draw with settings of
// their own; they take the state first and restore it after, so the window's drawing settings
// and its pass stay as they were.

#include <cstdint>

#include "render/colors.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/settings.h"
#include "terrain/module_state.h"

namespace render {

struct RenderState {
    std::uint8_t DrawMode;
    std::int16_t OutputWidth, OutputHeight;
    TColorPair LandColors, WaterColors, WallColors;
    bool Drawing, AbortRequested;

    static RenderState Current() { return terrain::TakeState<RenderState>(); }
    void Restore() const { terrain::PutState(*this); }

    template <typename State, typename Visit>
    static void EachVariable(State& state, Visit visit) {
        visit(render::DrawMode, state.DrawMode);
        visit(render::OutputWidth, state.OutputWidth);
        visit(render::OutputHeight, state.OutputHeight);
        visit(render::LandColors, state.LandColors);
        visit(render::WaterColors, state.WaterColors);
        visit(render::WallColors, state.WallColors);
        visit(render::Drawing, state.Drawing);
        visit(render::AbortRequested, state.AbortRequested);
    }
};

using RenderStateGuard = terrain::StateGuard<RenderState>;

}  // namespace render

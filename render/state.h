#pragma once
// The render module's variables as one value. The about picture and tests draw with settings of
// their own; they take the state first and restore it after, so the window's drawing settings
// and its pass stay as they were.

#include <cstdint>
#include <tuple>

#include "render/colors.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/settings.h"

namespace render {

struct RenderState {
    std::uint8_t DrawMode, DrawSpeed;
    std::int16_t OutputWidth, OutputHeight;
    TColorPair LandColors, WaterColors, WallColors;
    bool Drawing, AbortRequested;

    static RenderState Current() {
        return {render::DrawMode,     render::DrawSpeed,  render::OutputWidth,
                render::OutputHeight, render::LandColors, render::WaterColors,
                render::WallColors,   render::Drawing,    render::AbortRequested};
    }

    void Restore() const {
        std::tie(render::DrawMode, render::DrawSpeed, render::OutputWidth, render::OutputHeight,
                 render::LandColors, render::WaterColors, render::WallColors, render::Drawing,
                 render::AbortRequested) =
            std::tie(DrawMode, DrawSpeed, OutputWidth, OutputHeight, LandColors, WaterColors,
                     WallColors, Drawing, AbortRequested);
    }
};

}  // namespace render

#pragma once
// The steps of a drawing pass that the window and the command line share.

#include <cstdint>

#include "render/canvas.h"
#include "render/progress.h"

namespace render {

// Finest facets of a pass at depth plys (1..8): 1 << (2 * plys - 2), in 32 bits (16384 at 8).
std::int32_t FacetTotalFor(std::uint8_t plys);

// Sets OutputHeight and OutputWidth, then draws the surface at depth Plys from the three corners
// and the front walls over it, in the colour set and mode in force. EAbortedDrawing passes
// through; whatever was drawn stays on the canvas.
void DrawScene(Canvas& canvas, Progress& progress, std::int16_t height, std::int16_t width);

}  // namespace render

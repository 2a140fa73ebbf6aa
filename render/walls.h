#pragma once
// Vertical walls from the sea level up to the surface, under the two outer edges that meet at the
// front corner, CornerA. The back edge from CornerB to CornerC gets none.

#include "render/canvas.h"

namespace render {

// The edge from CornerC, then the edge from CornerB, each walked toward CornerA; drawn over the
// surface in WallColors in every mode.
void DrawWalls(Canvas& canvas);

}  // namespace render

/*
 * Runs one drawing pass, storing the output size before any drawing because Project scales by it.
 */
#include "render/pass.h"

#include "render/projection.h"
#include "render/surface.h"
#include "render/walls.h"
#include "terrain/grid.h"

namespace render {

// Each further ply quadruples the count, so 3 gives 1 << 4 = 16; plys 0 would make the shift
// negative.
std::int32_t FacetTotalFor(std::uint8_t plys) { return std::int32_t{1} << (2 * plys - 2); }

void DrawScene(Canvas& canvas, Progress& progress, std::int16_t height, std::int16_t width) {
    OutputHeight = height;
    OutputWidth = width;
    DrawSurface(canvas, progress, terrain::CornerA, terrain::CornerB, terrain::CornerC,
                std::int16_t{terrain::Plys}, Orientation::Upright);
    DrawWalls(canvas);
}

}  // namespace render

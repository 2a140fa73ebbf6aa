#pragma once
// The surface, facet by facet, back to front.

#include <cstdint>

#include "render/canvas.h"
#include "render/progress.h"
#include "terrain/vertex.h"

namespace render {

// Draws the triangle a, b, c subdivided level - 1 times (level 1: a, b, c is one facet). Upright:
// a is the apex nearest the viewer and b, c lie behind it; inverted: a is the apex farthest back.
// Calls progress.StepProgress(16) on entering every triangle of level 3. The depth need not be
// that of the grid: a shallower walk draws coarser facets, a deeper one repeats vertices.
void DrawSurface(Canvas& canvas, Progress& progress, const terrain::TVertexAddr& a,
                 const terrain::TVertexAddr& b, const terrain::TVertexAddr& c, std::int16_t level,
                 bool upright);

}  // namespace render

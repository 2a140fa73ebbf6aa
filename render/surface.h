#pragma once
// The surface, facet by facet, back to front.

#include <cstdint>

#include "render/canvas.h"
#include "render/progress.h"
#include "terrain/vertex.h"

namespace render {

// How a triangle of the walk lies toward the viewer. Upright: its first corner is the apex nearest
// the viewer and the other two lie behind it; inverted: its first corner is the apex farthest back.
enum class Orientation : std::uint8_t { Upright, Inverted };

// Draws the triangle a, b, c subdivided level - 1 times (level 1: a, b, c is one facet).
// Calls progress.StepProgress(16) on entering every triangle of level 3. The depth need not be
// that of the grid: a shallower walk draws coarser facets, a deeper one repeats vertices.
void DrawSurface(Canvas& canvas, Progress& progress, const terrain::TVertexAddr& a,
                 const terrain::TVertexAddr& b, const terrain::TVertexAddr& c, std::int16_t level,
                 Orientation orientation);

}  // namespace render

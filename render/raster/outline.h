#pragma once
// One-pixel outlines straight into a 32-bit pixel buffer, with the pixels of Qt's aliased
// cosmetic pen: open polylines, polylines that return to their first point, and the outlines of
// polygons. Nothing here allocates. Qt keeps these pixels without promising them: the Qt
// assumptions "one-pixel cosmetic outline" and "what is clipped" in tests/support/qt_assumptions.h.

#include <cstdint>
#include <span>

#include "render/canvas.h"
#include "render/raster/pixel_buffer.h"

namespace render::raster {

// Through the points in order; closed, without ends, when the last point is the first. Pixels
// outside the buffer are left out. Returns false, drawing nothing, where a point lies more than
// one pixel outside the buffer: Qt clips lines that reach further out and starts their walk again
// where they enter, which moves pixels inside, so the outlines here are Qt's only for points that
// fit.
bool StrokePolyline(const PixelBuffer& buffer, std::span<const ScreenPoint> points,
                    std::uint32_t pixel);

// Around the polygon through points: the polyline through them and back to the first point.
// False, drawing nothing, as for StrokePolyline.
bool StrokePolygon(const PixelBuffer& buffer, std::span<const ScreenPoint> points,
                   std::uint32_t pixel);

}  // namespace render::raster

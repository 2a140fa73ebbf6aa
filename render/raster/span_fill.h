#pragma once
// Solid fills straight into a 32-bit pixel buffer, with the pixels of Qt's aliased raster fill:
// odd-even polygons sampled at the centre of each row, and rectangles. Nothing here allocates.
// Qt keeps these pixels without promising them: the Qt assumption "aliased fill" in
// tests/support/qt_assumptions.h.

#include <cstddef>
#include <cstdint>
#include <span>

#include "render/canvas.h"
#include "render/raster/pixel_buffer.h"

namespace render::raster {

// The most corners FillPolygon takes; callers draw longer polygons some other way.
inline constexpr std::size_t MaxFillCorners = 16;

// The closed polygon through points, by the odd-even rule, in pixel; points may lie anywhere
// in the 16-bit range and the buffer clips. Returns false, drawing nothing, for more than
// MaxFillCorners points.
bool FillPolygon(const PixelBuffer& buffer, std::span<const ScreenPoint> points,
                 std::uint32_t pixel);

// left <= x < right, top <= y < bottom, clipped to the buffer.
void FillRect(const PixelBuffer& buffer, int left, int top, int right, int bottom,
              std::uint32_t pixel);

}  // namespace render::raster

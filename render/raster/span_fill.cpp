// Scan conversion in 16.16 fixed point. Every edge that is not horizontal runs from its upper end
// down to, but not including, the row of its lower end. Its slope per row is the exact quotient
// truncated toward zero; its crossing with the first row starts half a slope (rounded down) from
// the upper end and moves by one slope a row, so the rounding error grows along the edge exactly
// as it does in Qt's aliased rasterizer. A row is filled between pairs of crossings in order,
// from the pixel whose centre a crossing rounds to, up to the next crossing's pixel, excluded.
//
//   upper end (x0, y0)
//        *
//         `.   row y0: the first crossing, at x0 + slope / 2
//           `.   each later row: one slope further
//             o   the lower end's row belongs to the next edge

#include "render/raster/span_fill.h"

#include <algorithm>
#include <array>

namespace raster {
namespace {

using Fixed = std::int64_t;  // 16.16; a crossing far outside the buffer stays exact

constexpr int FractionBits = 16;
constexpr Fixed Half = Fixed{1} << (FractionBits - 1);

struct Edge {
    std::int32_t top;     // first row crossed
    std::int32_t bottom;  // first row no longer crossed
    Fixed x;              // crossing with row top
    Fixed slope;          // change of the crossing per row
};

// The pixel whose centre the fixed-point crossing rounds to, half up.
constexpr Fixed PixelOf(Fixed x) { return (x + Half) >> FractionBits; }

void FillSpan(const PixelBuffer& buffer, std::uint32_t* row, Fixed from, Fixed to,
              std::uint32_t pixel) {
    const Fixed left = std::max<Fixed>(PixelOf(from), 0);
    const Fixed right = std::min<Fixed>(PixelOf(to), buffer.width);
    if (left < right) std::fill(row + left, row + right, pixel);
}

}  // namespace

bool FillPolygon(const PixelBuffer& buffer, std::span<const render::ScreenPoint> points,
                 std::uint32_t pixel) {
    if (points.size() > MaxFillCorners) return false;
    // Only the first edgeCount entries are written and read.
    std::array<Edge, MaxFillCorners> edges;
    std::size_t edgeCount = 0;
    std::int32_t top = buffer.height, bottom = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        render::ScreenPoint a = points[i];
        render::ScreenPoint b = points[(i + 1) % points.size()];
        if (a.Y == b.Y) continue;
        if (a.Y > b.Y) std::swap(a, b);
        const Fixed slope = (Fixed{b.X - a.X} << FractionBits) / (b.Y - a.Y);
        edges[edgeCount++] = {a.Y, b.Y, (Fixed{a.X} << FractionBits) + (slope >> 1), slope};
        top = std::min<std::int32_t>(top, a.Y);
        bottom = std::max<std::int32_t>(bottom, b.Y);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, buffer.height);
    std::array<Fixed, MaxFillCorners> crossings;
    for (std::int32_t y = top; y < bottom; ++y) {
        std::size_t count = 0;
        for (std::size_t e = 0; e < edgeCount; ++e) {
            const Edge& edge = edges[e];
            if (y < edge.top || y >= edge.bottom) continue;
            // Insertion keeps the few crossings of a row in order.
            const Fixed x = edge.x + edge.slope * (y - edge.top);
            std::size_t at = count++;
            for (; at > 0 && crossings[at - 1] > x; --at) crossings[at] = crossings[at - 1];
            crossings[at] = x;
        }
        std::uint32_t* row = buffer.pixels + buffer.stride * y;
        for (std::size_t k = 0; k + 1 < count; k += 2) {
            FillSpan(buffer, row, crossings[k], crossings[k + 1], pixel);
        }
    }
    return true;
}

void FillRect(const PixelBuffer& buffer, int left, int top, int right, int bottom,
              std::uint32_t pixel) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, buffer.width);
    bottom = std::min(bottom, buffer.height);
    if (left >= right) return;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = buffer.pixels + buffer.stride * y;
        std::fill(row + left, row + right, pixel);
    }
}

}  // namespace raster

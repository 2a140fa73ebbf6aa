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

#include "render/raster/fixed_point.h"

namespace render::raster {
namespace {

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

// Where an edge crosses a row, and how far it moves to the next.
struct Crossing {
    Fixed x;
    Fixed slope;
};

// The crossing with row of the edge from top down to bottom, which lies lower.
Crossing CrossingOf(ScreenPoint top, ScreenPoint bottom, std::int32_t row) {
    const Fixed slope = SlopeOf(bottom.X - top.X, bottom.Y - top.Y);
    return {(Fixed{top.X} << FractionBits) + (slope >> 1) + slope * (row - top.Y), slope};
}

// Rows first to last, excluded, between two edges that cross every one of them, a and b given at
// row first. The two may change places within the band.
void FillBand(const PixelBuffer& buffer, std::int32_t first, std::int32_t last, Crossing a,
              Crossing b, std::uint32_t pixel) {
    for (std::int32_t y = first; y < last; ++y) {
        FillSpan(buffer, buffer.pixels + buffer.stride * y, std::min(a.x, b.x), std::max(a.x, b.x),
                 pixel);
        a.x += a.slope;
        b.x += b.slope;
    }
}

void FillTriangle(const PixelBuffer& buffer, ScreenPoint p0, ScreenPoint p1, ScreenPoint p2,
                  std::uint32_t pixel) {
    // From the top down; a horizontal edge is no band's.
    if (p1.Y < p0.Y) std::swap(p0, p1);
    if (p2.Y < p1.Y) std::swap(p1, p2);
    if (p1.Y < p0.Y) std::swap(p0, p1);
    const std::int32_t top = std::max<std::int32_t>(p0.Y, 0);
    const std::int32_t middle = std::clamp<std::int32_t>(p1.Y, 0, buffer.height);
    const std::int32_t bottom = std::min<std::int32_t>(p2.Y, buffer.height);
    if (top < middle) {
        FillBand(buffer, top, middle, CrossingOf(p0, p2, top), CrossingOf(p0, p1, top), pixel);
    }
    if (middle < bottom) {
        FillBand(buffer, middle, bottom, CrossingOf(p0, p2, middle), CrossingOf(p1, p2, middle),
                 pixel);
    }
}

}  // namespace

bool FillPolygon(const PixelBuffer& buffer, std::span<const ScreenPoint> points,
                 std::uint32_t pixel) {
    if (points.size() > MaxFillCorners) return false;
    if (points.size() == 3) {
        FillTriangle(buffer, points[0], points[1], points[2], pixel);
        return true;
    }
    // Only the first edgeCount entries (and 2 edgeCount band ends) are written and read.
    std::array<Edge, MaxFillCorners> edges;
    std::array<std::int32_t, 2 * MaxFillCorners> ends;
    std::size_t edgeCount = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        ScreenPoint a = points[i];
        ScreenPoint b = points[(i + 1) % points.size()];
        if (a.Y == b.Y) continue;
        if (a.Y > b.Y) std::swap(a, b);
        const Fixed slope = SlopeOf(b.X - a.X, b.Y - a.Y);
        edges[edgeCount] = {a.Y, b.Y, (Fixed{a.X} << FractionBits) + (slope >> 1), slope};
        ends[2 * edgeCount] = a.Y;
        ends[2 * edgeCount + 1] = b.Y;
        ++edgeCount;
    }
    // Between two neighbouring ends of edges the same edges cross every row: a band.
    const auto bandEnds = std::span(ends).first(2 * edgeCount);
    std::sort(bandEnds.begin(), bandEnds.end());
    std::array<Fixed, MaxFillCorners> crossings, slopes;
    for (std::size_t k = 0; k + 1 < bandEnds.size(); ++k) {
        const std::int32_t first = std::max(bandEnds[k], 0);
        const std::int32_t last = std::min(bandEnds[k + 1], buffer.height);
        if (first >= last) continue;
        std::size_t count = 0;
        for (std::size_t e = 0; e < edgeCount; ++e) {
            const Edge& edge = edges[e];
            if (edge.top > bandEnds[k] || edge.bottom < bandEnds[k + 1]) continue;
            crossings[count] = edge.x + edge.slope * (first - edge.top);
            slopes[count] = edge.slope;
            ++count;
        }
        if (count == 2) {
            FillBand(buffer, first, last, {crossings[0], slopes[0]}, {crossings[1], slopes[1]},
                     pixel);
            continue;
        }
        for (std::int32_t y = first; y < last; ++y) {
            // Edges of a self-crossing polygon may change places within a band, so the few
            // crossings are put in order on every row.
            for (std::size_t i = 1; i < count; ++i) {
                for (std::size_t j = i; j > 0 && crossings[j - 1] > crossings[j]; --j) {
                    std::swap(crossings[j - 1], crossings[j]);
                    std::swap(slopes[j - 1], slopes[j]);
                }
            }
            std::uint32_t* row = buffer.pixels + buffer.stride * y;
            for (std::size_t i = 0; i + 1 < count; i += 2) {
                FillSpan(buffer, row, crossings[i], crossings[i + 1], pixel);
            }
            for (std::size_t i = 0; i < count; ++i) crossings[i] += slopes[i];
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

}  // namespace render::raster

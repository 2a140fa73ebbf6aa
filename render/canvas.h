#pragma once
// What a landscape picture needs from a drawing surface, and nothing more: a pen and a brush
// colour, a solid brush, an open polyline, a closed filled polygon and a filled rectangle.

#include <cstdint>
#include <span>

namespace render {

// Red in the low byte, then green, then blue. High byte 0: an explicit colour; high byte 2: a
// gray relative to the surface's palette, matched to its nearest entry where the surface has one.
using TColor = std::uint32_t;

inline constexpr TColor PaletteRelative = 0x02000000;

// Pixels from the left and top edges; may lie outside the surface, which clips.
struct ScreenPoint {
    std::int16_t X;
    std::int16_t Y;
    friend constexpr bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void SetPenColor(TColor color) = 0;
    virtual void SetBrushColor(TColor color) = 0;
    virtual void SetSolidBrush() = 0;
    // Through the points in order, not closed; drawn with the pen.
    virtual void Polyline(std::span<const ScreenPoint> points) = 0;
    // Closed, filled with the brush and outlined with the pen; either winding.
    virtual void Polygon(std::span<const ScreenPoint> points) = 0;
    // Fills left <= x < right, top <= y < bottom with the brush; the pen is not used.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
};

}  // namespace render

#pragma once
// The colour sets of the picture and the one primitive that draws every shape, which is also
// where a pass that should start again abandons itself.

#include <cstdint>
#include <exception>

#include "render/canvas.h"

namespace render {

struct TColorPair {
    TColor Pen;    // outlines
    TColor Brush;  // fills
    friend constexpr bool operator==(const TColorPair&, const TColorPair&) = default;
};

inline constexpr TColorPair ScreenLand{0x0000FF00, 0x00008000};    // lime on green
inline constexpr TColorPair ScreenWater{0x00FF0000, 0x00800000};   // blue on navy
inline constexpr TColorPair ScreenWall{0x00808080, 0x00C0C0C0};    // gray on silver
inline constexpr TColorPair PrinterLand{0x00000000, 0x00FFFFFF};   // black on white
inline constexpr TColorPair PrinterWater{0x00000000, 0x00FFFFFF};  // black on white
inline constexpr TColorPair PrinterWall{0x00000000, 0x00FFFFFF};   // black on white

// The set in force; the screen set until a print selects the other.
inline TColorPair LandColors = ScreenLand;
inline TColorPair WaterColors = ScreenWater;
inline TColorPair WallColors = ScreenWall;

// A screen pass is running; only the window's pass reads and writes it.
inline bool Drawing = false;
// A redraw was asked for during a pass; the next DrawPolygon then raises EAbortedDrawing.
inline bool AbortRequested = false;

// Abandons a pass; carries nothing and has an empty message.
class EAbortedDrawing : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

void UseScreenColors();
void UsePrinterColors();

constexpr TColorPair MakeColorPair(TColor pen, TColor brush) { return {pen, brush}; }

// A triangle (count 3; p4 is ignored) or a quadrilateral (any other count) in the current
// DrawMode: an outline closed back to p1 in outlined mode, else a polygon filled with the brush.
// Sets only the colours the mode uses and restores nothing. Raises EAbortedDrawing, before
// touching the canvas, when AbortRequested is set.
void DrawPolygon(Canvas& canvas, ScreenPoint p1, ScreenPoint p2, ScreenPoint p3, ScreenPoint p4,
                 std::int16_t count, const TColorPair& pair);

}  // namespace render

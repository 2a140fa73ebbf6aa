#pragma once
// The colour sets of the picture: a screen set and a printer set, and the three pairs in force.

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

void UseScreenColors();
void UsePrinterColors();

constexpr TColorPair MakeColorPair(TColor pen, TColor brush) { return {pen, brush}; }

}  // namespace render

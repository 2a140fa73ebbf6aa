#pragma once
// The one primitive that draws every shape of a picture, and the protocol by which a screen pass
// that should start again abandons itself.
//
// Every command asks for a new screen picture through the window's DrawLandscape. While a screen
// pass runs, Drawing is set, and a command handled at one of the pass's event-processing points
// only sets AbortRequested. From then on the pass draws nothing more: DrawPolygon raises
// EAbortedDrawing before it touches the canvas, and the window raises it itself right after the
// processing point, before the pass reads a vertex through an address made for a grid that the
// command may have replaced. Nothing between DrawPolygon and the window's pass catches it or
// cleans up; the pass catches it and starts again with the settings then in force, so the newest
// request always wins. AbortRequested stays set until the next screen pass begins.

#include <cstdint>
#include <exception>

#include "render/canvas.h"
#include "render/colors.h"

namespace render {

// A screen pass is running; only the window's pass reads and writes it.
inline bool Drawing = false;
// A redraw was asked for during a pass; the next DrawPolygon then raises EAbortedDrawing.
inline bool AbortRequested = false;

// Abandons a pass; carries nothing and has an empty message.
class EAbortedDrawing : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

// A triangle (count 3; p4 is ignored) or a quadrilateral (any other count) in the current
// DrawMode: an outline closed back to p1 in outlined mode, else a polygon filled with the brush.
// Sets only the colours the mode uses and restores nothing. Raises EAbortedDrawing, before
// touching the canvas, when AbortRequested is set; Drawing plays no part here.
void DrawPolygon(Canvas& canvas, ScreenPoint p1, ScreenPoint p2, ScreenPoint p3, ScreenPoint p4,
                 std::int16_t count, const TColorPair& pair);

}  // namespace render

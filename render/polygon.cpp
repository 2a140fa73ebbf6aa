/*
 * Turns three or four corners into one canvas call, after checking for an abort.
 */
#include "render/polygon.h"

#include <array>
#include <span>

#include "render/settings.h"

namespace render {

void DrawPolygon(Canvas& canvas, ScreenPoint p1, ScreenPoint p2, ScreenPoint p3, ScreenPoint p4,
                 std::int16_t count, const TColorPair& pair) {
    if (AbortRequested) throw EAbortedDrawing();
    const std::size_t corners = count == 3 ? 3 : 4;
    // The closing point sits after the corners; the polygon ignores it.
    std::array<ScreenPoint, 5> points{p1, p2, p3, p4, p1};
    // For a triangle this overwrites p4 in slot 3, so the outline runs p1, p2, p3, p1; for a
    // quadrilateral slot 4 already holds p1.
    points[corners] = p1;
    canvas.SetPenColor(pair.Pen);
    if (DrawMode == OutlinedMode) {
        canvas.Polyline(std::span(points).first(corners + 1));
    } else {
        canvas.SetBrushColor(pair.Brush);
        canvas.Polygon(std::span(points).first(corners));
    }
}

}  // namespace render

/*
 * Draws polygons through DrawPolygon onto a TraceCanvas over a string stream and compares the
 * whole text written, so both the order of the operations and their format are pinned.
 */
#include "render/trace_canvas.h"

#include <gtest/gtest.h>

#include <sstream>

#include "render/colors.h"
#include "render/polygon.h"
#include "render/settings.h"
#include "tests/support/render_state_guard.h"

namespace {

using render::ScreenPoint;

TEST(TraceCanvas, WritesOneLinePerOperation) {
    // The third and fourth points reach both ends of the 16-bit range, so sign and full width must
    // survive printing.
    constexpr ScreenPoint p1{344, 392}, p2{-523, 206}, p3{55, -32768}, p4{32767, 0};
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::int16_t count;
        render::TColorPair pair;
        // Compared exactly: colours are zero-padded to eight hex digits, coordinates are signed
        // decimals, and the last line ends in a newline too.
        const char* trace;
    };
    constexpr Case cases[] = {
        {"outlined triangle: pen, then four points back to the first", render::OutlinedMode, 3,
         render::ScreenLand, "pen 0x0000FF00\npolyline 344,392 -523,206 55,-32768 344,392\n"},
        {"outlined quadrilateral: five points", render::OutlinedMode, 4, render::ScreenWall,
         "pen 0x00808080\npolyline 344,392 -523,206 55,-32768 32767,0 344,392\n"},
        {"filled quadrilateral: pen, brush, polygon", render::FilledMode, 4, render::ScreenWater,
         "pen 0x00FF0000\nbrush 0x00800000\npolygon 344,392 -523,206 55,-32768 32767,0\n"},
        {"rendered gray 80, upper-case hex", render::RenderedMode, 3,
         render::MakeColorPair(0x02505050, 0x02505050),
         "pen 0x02505050\nbrush 0x02505050\npolygon 344,392 -523,206 55,-32768\n"},
    };
    test_support::RenderStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render::DrawMode = c.mode;
        // A fresh stream for each case, or the text of earlier cases would pile up in the
        // comparison.
        std::ostringstream out;
        render::TraceCanvas canvas(out);
        // p4 is passed even when count is 3; the expected traces of the triangles then leave it
        // out.
        render::DrawPolygon(canvas, p1, p2, p3, p4, c.count, c.pair);
        EXPECT_EQ(out.str(), c.trace);
    }
}

TEST(TraceCanvas, LeavesOutTheClear) {
    std::ostringstream out;
    render::TraceCanvas canvas(out);
    canvas.SetSolidBrush();
    canvas.FillRect(0, 0, 640, 480);
    EXPECT_EQ(out.str(), "");
}

}  // namespace

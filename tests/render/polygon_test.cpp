/*
 * Checks which canvas calls DrawPolygon makes for each draw mode and corner count, and that a
 * requested abort throws before any of them. Mode and abort flag are globals read by the call, so
 * the tests set them first and then compare the recorded kinds, colours and points.
 */
#include "render/polygon.h"

#include <gtest/gtest.h>

#include "render/settings.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/render_state_guard.h"

namespace {

using Kind = test_support::CanvasOp::Kind;
using render::ScreenPoint;

// The points all differ and some coordinates are negative, so a swapped, dropped or repeated
// corner changes the recorded list.
constexpr ScreenPoint P1{1, 2}, P2{3, 4}, P3{-5, 6}, P4{7, -8};
constexpr render::TColorPair Pair{0x00112233, 0x00445566};

// Reduces the recording to the order of its calls; colours and points are compared separately.
std::vector<Kind> Kinds(const test_support::RecordingCanvas& canvas) {
    std::vector<Kind> kinds;
    for (const auto& op : canvas.ops) kinds.push_back(op.kind);
    return kinds;
}

TEST(DrawPolygon, DrawsByModeAndCount) {
    struct Case {
        std::uint8_t mode;
        std::int16_t count;
        std::vector<Kind> kinds;
        std::vector<ScreenPoint> points;
    };
    const Case cases[] = {
        // A closed outline: four polyline points, the brush untouched.
        {render::OutlinedMode, 3, {Kind::Pen, Kind::Polyline}, {P1, P2, P3, P1}},
        {render::OutlinedMode, 4, {Kind::Pen, Kind::Polyline}, {P1, P2, P3, P4, P1}},
        // Any count but 3 is a quadrilateral.
        {render::OutlinedMode, 7, {Kind::Pen, Kind::Polyline}, {P1, P2, P3, P4, P1}},
        // Filled: the fourth point has no effect on a triangle.
        {render::FilledMode, 3, {Kind::Pen, Kind::Brush, Kind::Polygon}, {P1, P2, P3}},
        {render::FilledMode, 4, {Kind::Pen, Kind::Brush, Kind::Polygon}, {P1, P2, P3, P4}},
        {render::RenderedMode, 4, {Kind::Pen, Kind::Brush, Kind::Polygon}, {P1, P2, P3, P4}},
    };
    // One guard serves all cases, since each sets the draw mode itself.
    test_support::RenderStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " count " << c.count);
        render::DrawMode = c.mode;
        test_support::RecordingCanvas canvas;
        render::DrawPolygon(canvas, P1, P2, P3, P4, c.count, Pair);
        EXPECT_EQ(Kinds(canvas), c.kinds);
        EXPECT_EQ(canvas.ops.front().color, Pair.Pen);
        // An outline sets no brush: its second call is already the polyline, which has no brush
        // colour to compare.
        if (c.mode != render::OutlinedMode) {
            EXPECT_EQ(canvas.ops[1].color, Pair.Brush);
        }
        // The shape is the last call in every mode, after the colours it is drawn with.
        EXPECT_EQ(canvas.ops.back().points, c.points);
    }
}

TEST(DrawPolygon, RaisesBeforeTouchingTheCanvasWhenAbortIsRequested) {
    test_support::RenderStateGuard guard;
    for (const std::uint8_t mode :
         {render::OutlinedMode, render::FilledMode, render::RenderedMode}) {
        // Drawing takes both values in each mode, six combinations in all, to show that it has no
        // say in the abort.
        for (const bool drawing : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << int{mode} << " drawing " << drawing);
            render::DrawMode = mode;
            render::Drawing = drawing;
            test_support::RecordingCanvas canvas;
            render::AbortRequested = true;
            EXPECT_THROW(render::DrawPolygon(canvas, P1, P2, P3, P4, 4, Pair),
                         render::EAbortedDrawing);
            EXPECT_TRUE(canvas.ops.empty());
            // Only AbortRequested counts; Drawing alone draws normally.
            render::AbortRequested = false;
            // The same call with the flag cleared must draw again, so an earlier abort leaves
            // nothing behind that blocks it.
            render::DrawPolygon(canvas, P1, P2, P3, P4, 4, Pair);
            EXPECT_FALSE(canvas.ops.empty());
        }
    }
}

// With no text to go by, a handler has to recognize an abort by the exception's type.
TEST(EAbortedDrawing, HasAnEmptyMessage) { EXPECT_STREQ(render::EAbortedDrawing().what(), ""); }

}  // namespace

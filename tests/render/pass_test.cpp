/*
 * Checks a whole scene pass: how many facets a depth gives, that the surface is drawn before the
 * walls, and that an abort request stops the pass. The fixture fills a small labelled grid and
 * sets the globals the pass reads; each test then draws to a recording canvas and counts the
 * shapes or looks at their pens.
 */
#include "render/pass.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/colors.h"
#include "render/polygon.h"
#include "render/settings.h"
#include "terrain/settings.h"
#include "tests/render/render_fixture.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace {

// The total is 4 to the power of plys - 1, as each subdivision turns one triangle into four: 8
// plys give 4^7 = 16384.
TEST(FacetTotalFor, CountsTheFinestFacets) {
    struct Case {
        std::uint8_t plys;
        std::int32_t total;
    };
    constexpr Case cases[] = {
        {1, 1},      // the one triangle
        {2, 4},      // one subdivision
        {3, 16},     // the first depth with a progress step
        {8, 16384},  // the deepest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.plys});
        EXPECT_EQ(render::FacetTotalFor(c.plys), c.total);
    }
}

class DrawSceneTest : public testing::Test {
protected:
    void SetUp() override {
        terrain::SeaLevel = 100;
        render::UseScreenColors();
        render::DrawMode = render::FilledMode;
        render_test::FillGrid(3, render_test::Labelled);
    }

    // As members, the guards are constructed before SetUp changes the globals and destroyed after
    // the test has ended.
    test_support::TerrainStateGuard terrainGuard_;
    test_support::RenderStateGuard renderGuard_;
};

TEST_F(DrawSceneTest, SetsTheSizeThenDrawsSurfaceAndWalls) {
    test_support::RecordingCanvas canvas;
    test_support::RecordingProgress progress(&canvas);
    render::DrawScene(canvas, progress, 300, 700);
    EXPECT_EQ(render::OutputHeight, 300);
    EXPECT_EQ(render::OutputWidth, 700);
    const auto shapes = render_test::DrawnShapes(canvas);
    // 16 facets, then the 2 x 4 wall pieces of the two front edges, all dry.
    ASSERT_EQ(shapes.size(), 16u + 8u);
    EXPECT_TRUE(std::all_of(shapes.begin(), shapes.begin() + 16,
                            [](const auto& s) { return s.pen == render::ScreenLand.Pen; }));
    EXPECT_TRUE(std::all_of(shapes.begin() + 16, shapes.end(),
                            [](const auto& s) { return s.pen == render::ScreenWall.Pen; }));
    ASSERT_EQ(progress.steps.size(), 1u);
}

TEST_F(DrawSceneTest, WalksTheDepthInPlysNotTheGrids) {
    // Lowered after the grid was filled for 3 plys. The surface drops from 16 facets to 4, while
    // the walls keep their 8 pieces.
    terrain::Plys = 2;
    test_support::RecordingCanvas canvas;
    render::NoProgress progress;
    render::DrawScene(canvas, progress, 300, 700);
    EXPECT_EQ(render_test::DrawnShapes(canvas).size(), 4u + 8u);
}

TEST_F(DrawSceneTest, AbandonsAtOnceWhenAbortIsRequested) {
    // Set before the pass starts, so the exception must come before the first canvas call.
    render::AbortRequested = true;
    test_support::RecordingCanvas canvas;
    render::NoProgress progress;
    EXPECT_THROW(render::DrawScene(canvas, progress, 300, 700), render::EAbortedDrawing);
    EXPECT_TRUE(canvas.ops.empty());
}

}  // namespace

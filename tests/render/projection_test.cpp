#include "render/projection.h"

#include <gtest/gtest.h>

#include "tests/render/render_fixture.h"
#include "tests/support/render_state_guard.h"

namespace {

using render::Project;
using render::ScreenPoint;
using terrain::TVertex;

TEST(Project, PlacesPointsOfTheFixedView) {
    struct Case {
        TVertex v;
        std::int16_t width, height;
        ScreenPoint expected;
    };
    constexpr Case cases[] = {
        {{0, 0, 0}, 640, 400, {0, 400}},             // front, ground level: bottom-left corner
        {{5000, 0, 5000}, 640, 400, {640, 0}},       // front, one WorldScale up: top-right corner
        {{2500, 2500, 0}, 640, 400, {307, 280}},     // t = 0.1: x = 640 x 0.48 = 307.2
        {{2687, 7, 100}, 640, 400, {344, 392}},      // the generated front corner
        {{4566, 3908, 100}, 640, 400, {523, 206}},   // the back right corner
        {{248, 3585, 100}, 640, 400, {55, 221}},     // the back left corner
        {render::EyePoint, 640, 400, {192, -800}},   // the eye's image, above the picture
        {{1250, 0, 0}, 2, 2, {0, 2}},                // 2 x 0.25 = 0.5: the tie goes to even 0
        {{3750, 0, 0}, 2, 2, {2, 2}},                // 2 x 0.75 = 1.5: the tie goes to even 2
        {{32767, 0, 0}, 32767, 10, {18127, 10}},     // 214735 keeps its low 16 bits, unclamped
        {{-5000, 0, -5000}, 100, 100, {-100, 200}},  // left of and below the picture
    };
    test_support::RenderStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.X << ", " << c.v.Y << ", " << c.v.Z << " on "
                                        << c.width << " x " << c.height);
        render::OutputWidth = c.width;
        render::OutputHeight = c.height;
        EXPECT_EQ(Project(c.v), c.expected);
    }
}

TEST(Project, LeavesTheFrontUndisplaced) {
    // At depth 0 x and y follow X and Z alone, whatever the eye point.
    test_support::RenderStateGuard guard;
    render::OutputWidth = 5000;
    render::OutputHeight = 5000;
    constexpr std::int16_t xs[] = {0, 1, 1499, 1500, 4999};
    for (const std::int16_t x : xs) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Project({x, 0, 123}), (ScreenPoint{x, 5000 - 123}));
    }
}

TEST(ScaleVertex, DividesEachCoordinateByWorldScale) {
    const render::TRealVector e = render::ScaleVertex(render::EyePoint);
    EXPECT_EQ(e.X, 0.3);
    EXPECT_EQ(e.Y, 5.0);
    EXPECT_EQ(e.Z, 3.0);
    const render::TRealVector v = render::ScaleVertex({-32768, 2500, 32767});
    EXPECT_EQ(v.X, -6.5536);
    EXPECT_EQ(v.Y, 0.5);
    EXPECT_EQ(v.Z, 6.5534);
}

}  // namespace

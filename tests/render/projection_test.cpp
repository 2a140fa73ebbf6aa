#include "render/projection.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "terrain/rounding.h"
#include "terrain/wrap16.h"
#include "tests/render/render_fixture.h"
#include "tests/support/render_state_guard.h"

namespace {

using render::Project;
using render::ScreenPoint;
using terrain::TVertex;

// The screen point as the view defines it: the scaled point, the scaled eye and t stored as
// doubles, each coordinate evaluated from them in extended precision and rounded once.
ScreenPoint ThroughDoubles(const TVertex& v) {
    const render::TRealVector p = render::ScaleVertex(v);
    const render::TRealVector e = render::ScaleVertex(render::EyePoint);
    const auto t = static_cast<double>(static_cast<long double>(p.Y) / e.Y);
    const auto toward = [t](std::int16_t size, double point, double eye) {
        return terrain::RoundEven(static_cast<long double>(size) *
                                  ((static_cast<long double>(eye) - point) * t + point));
    };
    return {terrain::Wrap16(toward(render::OutputWidth, p.X, e.X)),
            terrain::Wrap16(std::int32_t{render::OutputHeight} -
                            toward(render::OutputHeight, p.Z, e.Z))};
}

std::string Describe(const TVertex& v) {
    std::ostringstream text;
    text << v.X << ", " << v.Y << ", " << v.Z;
    return text.str();
}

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

// Project rounds the exact fraction that the evaluation through doubles approximates, and goes
// through the doubles only at exact halves; the two must agree for every vertex and size. Every X
// and Z of the 16-bit range, at depths across it, and vertices and sizes at random.
TEST(Project, RoundsAsTheEvaluationThroughDoubles) {
    struct Case {
        const char* name;
        std::int16_t width, height;
    };
    constexpr Case cases[] = {
        {"one pixel, where X of 2500 at the front is a half", 1, 1},
        {"two pixels, where quarters are halves", 2, 2},
        {"the window", 588, 336},
        {"full HD", 1920, 1080},
        {"odd sizes", 12345, 777},
        {"the largest size, where the doubles' errors are largest", 32767, 32767},
    };
    constexpr std::int16_t depths[] = {-32768, -25000, -1,    0,     1,    7,
                                       2500,   3908,   24999, 25000, 32767};
    test_support::RenderStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render::OutputWidth = c.width;
        render::OutputHeight = c.height;
        std::string mismatch;
        for (const std::int16_t depth : depths) {
            for (std::int32_t x = -32768; x <= 32767 && mismatch.empty(); ++x) {
                // Z runs through the range in another order than X.
                const TVertex v{static_cast<std::int16_t>(x), depth,
                                static_cast<std::int16_t>(x * 7919)};
                if (Project(v) != ThroughDoubles(v)) mismatch = Describe(v);
            }
        }
        EXPECT_EQ(mismatch, "");
    }
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::int32_t> any(-32768, 32767), size(1, 32767);
    std::string mismatch;
    for (int k = 0; k < 300000 && mismatch.empty(); ++k) {
        render::OutputWidth = static_cast<std::int16_t>(size(rng));
        render::OutputHeight = static_cast<std::int16_t>(size(rng));
        const TVertex v{static_cast<std::int16_t>(any(rng)), static_cast<std::int16_t>(any(rng)),
                        static_cast<std::int16_t>(any(rng))};
        if (Project(v) != ThroughDoubles(v)) {
            mismatch = Describe(v) + " on " + std::to_string(render::OutputWidth) + " x " +
                       std::to_string(render::OutputHeight);
        }
    }
    EXPECT_EQ(mismatch, "");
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

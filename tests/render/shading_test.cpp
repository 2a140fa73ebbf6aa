#include "render/shading.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "terrain/rounding.h"

namespace {

using terrain::TVertex;

constexpr long double HalfPi = std::numbers::pi_v<long double> / 2;

// The steps of the angle as they are defined: ArcTan(sqrt(1 - c^2) / c) stored as a double,
// Round(|angle| / (pi/2) x 180), everything else in extended precision; a right angle where the
// quotient fails (c = 0) and where the root has no value (|c| above 1).
std::int32_t StepsByArcTan(double c) {
    const long double sine2 = 1.0L - static_cast<long double>(c) * c;
    if (c == 0 || sine2 < 0) return 180;
    const double angle = static_cast<double>(std::atan(std::sqrt(sine2) / c));
    return terrain::RoundEven(std::fabs(static_cast<long double>(angle)) / HalfPi * 180);
}

// The least positive double whose angle has fewer than steps steps (1 to 180), by bisection over
// the doubles between 0 (180 steps) and 1 (none), which are in the order of their bits.
double LeastWithFewerSteps(std::int32_t steps) {
    std::uint64_t atLeast = std::bit_cast<std::uint64_t>(0.0);
    std::uint64_t fewer = std::bit_cast<std::uint64_t>(1.0);
    while (fewer - atLeast > 1) {
        const std::uint64_t middle = atLeast + (fewer - atLeast) / 2;
        (StepsByArcTan(std::bit_cast<double>(middle)) < steps ? fewer : atLeast) = middle;
    }
    return std::bit_cast<double>(fewer);
}

// The gray of a facet as it is defined, through the cosine and its arctangent.
std::uint32_t GrayByArcTan(const TVertex& v1, const TVertex& v2, const TVertex& v3) {
    const TVertex g = render::Centroid(v1, v2, v3);
    const TVertex d1 = render::VectorDiff(v1, g);
    const TVertex d2 = render::VectorDiff(g, render::LightVector);
    const std::int32_t square1 = render::DotProduct(d1, d1);
    const std::int32_t square2 = render::DotProduct(d2, d2);
    if (square1 <= 0 || square2 <= 0) return 255;
    const long double lengths =
        std::sqrt(static_cast<long double>(square1)) * std::sqrt(static_cast<long double>(square2));
    const auto c = static_cast<double>(render::DotProduct(d1, d2) / lengths);
    return static_cast<std::uint32_t>(235 - StepsByArcTan(c));
}

TEST(ShadeColor, GraysFollowTheAngleToTheLight) {
    struct Case {
        TVertex v1, v2, v3;
        std::uint32_t gray;
    };
    constexpr Case cases[] = {
        // A level facet, first corner its front apex: c = 0.21321, r = 155.
        {{2500, 2000, 100}, {2600, 2100, 100}, {2400, 2100, 100}, 80},
        // The same seen from its back apex: c = -0.21070, r = 156; only |c| counts.
        {{2500, 2200, 100}, {2400, 2100, 100}, {2600, 2100, 100}, 79},
        // First corner raised: c = -0.86055, a = -0.53445, r = 61.
        {{2500, 2000, 400}, {2600, 2100, 100}, {2400, 2100, 100}, 174},
        // First corner lowered: c = 0.99478, r = 12.
        {{2500, 2000, 100}, {2600, 2100, 400}, {2400, 2100, 400}, 223},
        // D1 parallel to the light: c = 1 exactly, a = 0.
        {{2500, 2490, -50}, {2400, 2505, 25}, {2600, 2505, 25}, 235},
        // D1 against the light: antiparallel counts as parallel.
        {{2500, 2510, 50}, {2400, 2495, -25}, {2600, 2495, -25}, 235},
        // D1 perpendicular: c = 0 fails the inner division, so a is a right angle.
        {{2510, 2500, 0}, {2495, 2600, 0}, {2495, 2400, 0}, 55},
        // The first corner is the centroid: D1 has no length, the outer guard gives white.
        {{1000, 1000, 500}, {1000, 1000, 500}, {1000, 1000, 500}, 255},
        // From a foreign file: D1 = (30000, 30000, 30000), whose square sum wraps negative and
        // has no root; the outer guard gives white.
        {{30000, 30000, 30000}, {-15000, -15000, -15000}, {-15000, -15000, -15000}, 255},
        // A centroid deep below the ground: G - LightVector wraps in 16 bits (Z -55000 becomes
        // 10536), D1 = (0, 0, 10) lies along it, and the gray stays in range.
        {{2500, 7500, -29990}, {2500, 7500, -30005}, {2500, 7500, -30005}, 235},
        // Extreme corners: D1 = (32767, -32768, 32767) squares to more than 2^31, so white.
        {{32767, -32768, 32767}, {-32768, 32767, -32768}, {0, 0, 0}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "first corner " << c.v1.X << "," << c.v1.Y << "," << c.v1.Z);
        const std::uint32_t g = c.gray;
        EXPECT_EQ(render::ShadeColor(c.v1, c.v2, c.v3), 0x02000000u | g << 16 | g << 8 | g);
    }
}

// The steps come from comparisons with 180 bounds. They equal the arctangent's steps for every
// double: each bound is found again by bisection, and every double within 2^-46 of it, on both
// sides and of both signs, is tried. Elsewhere the two cannot differ. The evaluation misses the
// exact angle 360 arccos|c| / pi by less than 2e-14 steps, the rounding of the stored angle (its
// relative error of 2^-53 times 1.57, times 114.6 steps a radian) and a little for the extended
// precision; the exact angle changes by at least 114 steps per unit of c, so the evaluation can
// round otherwise than the exact angle only within 2e-16 of where that crosses a half step. Each
// bound lies within 2^-50 of that crossing (checked below), so every double outside the windows
// has the same bounds above it as crossings above it, and the evaluation's steps are their number.
TEST(AngleSteps, AgreesWithTheArcTangentForEveryCosine) {
    constexpr double Window = 0x1p-46;
    for (std::int32_t steps = 1; steps <= 180; ++steps) {
        SCOPED_TRACE(testing::Message() << "fewer than " << steps << " steps");
        const double bound = LeastWithFewerSteps(steps);
        const long double crossing =
            std::cos((steps - 0.5L) * std::numbers::pi_v<long double> / 360);
        EXPECT_LT(std::fabs(bound - crossing), 0x1p-50L);
        std::optional<double> mismatch;
        for (double c = bound - Window; c <= bound + Window && !mismatch;
             c = std::nextafter(c, 2.0)) {
            if (render::AngleSteps(c) != StepsByArcTan(c)) mismatch = c;
            if (render::AngleSteps(-c) != StepsByArcTan(-c)) mismatch = -c;
        }
        std::ostringstream where;
        if (mismatch) where << std::hexfloat << *mismatch << ", bound " << bound;
        EXPECT_EQ(where.str(), "");
    }
}

TEST(AngleSteps, GivesARightAngleWhereTheArcTangentFails) {
    struct Case {
        double c;
        std::int32_t steps;
    };
    constexpr Case cases[] = {
        {0.0, 180},                   // the quotient divides by zero
        {-0.0, 180},                  // and so it does for negative zero
        {0x1p-1074, 180},             // the least double: the quotient is huge, not failed
        {1.0, 0},                     // parallel
        {-1.0, 0},                    // antiparallel counts as parallel
        {0x1.0000000000001p0, 180},   // just above 1: the root has no value
        {-0x1.0000000000001p0, 180},  // and just below -1
        {2147483647.0, 180},          // far beyond
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.c);
        EXPECT_EQ(render::AngleSteps(c.c), c.steps);
        EXPECT_EQ(StepsByArcTan(c.c), c.steps);
    }
}

// The gray estimates the cosine in doubles and computes it in extended precision only near a
// bound; facets of every kind must get the arctangent's gray all the same.
TEST(ShadeColor, GivesTheArcTangentsGrayForAnyFacet) {
    struct Case {
        const char* name;
        std::int32_t low, high;  // of each coordinate
        std::int32_t spread;     // how far the second and third corners lie from the first
    };
    constexpr Case cases[] = {
        {"facets of a generated landscape", 0, 5000, 80},
        {"steep and flat ones", 0, 5000, 4000},
        {"tiny ones, whose directions are few", 0, 5000, 2},
        {"anything a file holds", -32768, 32767, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        const auto between = [&](std::int32_t lo, std::int32_t hi) {
            return static_cast<std::int16_t>(std::clamp(
                std::uniform_int_distribution<std::int32_t>(lo, hi)(rng), -32768, 32767));
        };
        std::string mismatch;
        for (int k = 0; k < 200000 && mismatch.empty(); ++k) {
            const TVertex v1{between(c.low, c.high), between(c.low, c.high),
                             between(c.low, c.high)};
            const auto near = [&](std::int16_t v) { return between(v - c.spread, v + c.spread); };
            const TVertex v2{near(v1.X), near(v1.Y), near(v1.Z)};
            const TVertex v3{near(v1.X), near(v1.Y), near(v1.Z)};
            const std::uint32_t g = GrayByArcTan(v1, v2, v3);
            if (render::ShadeColor(v1, v2, v3) != (0x02000000u | g << 16 | g << 8 | g)) {
                std::ostringstream text;
                text << v1.X << "," << v1.Y << "," << v1.Z << " " << v2.X << "," << v2.Y << ","
                     << v2.Z << " " << v3.X << "," << v3.Y << "," << v3.Z;
                mismatch = text.str();
            }
        }
        EXPECT_EQ(mismatch, "");
    }
}

TEST(Centroid, TruncatesTowardZeroWithoutOverflow) {
    struct Case {
        TVertex v1, v2, v3, centroid;
    };
    constexpr Case cases[] = {
        {{0, 0, -4}, {0, 0, -2}, {0, 0, -1}, {0, 0, -2}},  // -7 / 3 = -2, not -3
        {{1, 2, 3}, {1, 2, 3}, {2, 3, 4}, {1, 2, 3}},      // 4 / 3, 7 / 3, 10 / 3
        {{32767, -32768, 0},
         {32767, -32768, 0},
         {32767, -32768, 0},
         {32767, -32768, 0}},  // exact sums
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.centroid.X << "," << c.centroid.Y << "," << c.centroid.Z);
        EXPECT_EQ(render::Centroid(c.v1, c.v2, c.v3), c.centroid);
    }
}

TEST(VectorArithmetic, WrapsLikeTheOldIntegers) {
    EXPECT_EQ(render::VectorDiff({5, 0, -3}, {2, 7, -3}), (TVertex{3, -7, 0}));
    EXPECT_EQ(render::VectorDiff({32767, 0, -32768}, {-1, 0, 1}), (TVertex{-32768, 0, 32767}));
    EXPECT_EQ(render::DotProduct({1, 2, 3}, {4, -5, 6}), 12);
    EXPECT_EQ(render::DotProduct({-32768, 0, 0}, {-32768, 0, 0}), 1073741824);
    // 3 x 1073676289 = 3221028867 keeps its low 32 bits.
    EXPECT_EQ(render::DotProduct({32767, 32767, 32767}, {32767, 32767, 32767}), -1073938429);
}

}  // namespace

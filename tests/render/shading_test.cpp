#include "render/shading.h"

#include <gtest/gtest.h>

namespace {

using terrain::TVertex;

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

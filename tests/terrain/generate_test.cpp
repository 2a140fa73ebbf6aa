#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <span>
#include <vector>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/random.h"
#include "terrain/settings.h"
#include "tests/support/landscapes.h"
#include "tests/support/random_sequence.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using namespace terrain;
using test_support::DrawsAfterSeed;
using test_support::GenerateSeeded;
using test_support::TerrainStateGuard;

// The offset as NewTerrain and EdgeMidpoint draw it, from the raw generator.
std::int32_t DrawOffset(std::uint32_t amplitude) {
    // Each draw lies in 0 to amplitude - 1, so the offset runs from -amplitude to amplitude - 2:
    // for 3000, from -3000 to 2998.
    const auto r1 = static_cast<std::int32_t>(Random(amplitude));
    const auto r2 = static_cast<std::int32_t>(Random(amplitude));
    return r1 + r2 - static_cast<std::int32_t>(amplitude);
}

TEST(Random, ReducesToTheRequestedRange) {
    SeedRandom(7);
    for (std::uint32_t n : {1u, 2u, 3u, 23u, 3000u, 4294967295u}) {
        for (int k = 0; k < 200; ++k) EXPECT_LT(Random(n), n);
    }
    EXPECT_EQ(Random(1), 0u);
}

// Lemire's method keeps the high half of x * n; the first output of mt19937 seeded with 5489 is
// 3499211612, the standard's check value.
TEST(Random, TakesTheHighHalfOfTheProduct) {
    SeedRandom(5489);
    // The product is 10497634836000, and dropping its low 32 bits leaves 2444; a remainder would
    // give 2612. The ull suffix keeps the product in 64 bits.
    EXPECT_EQ(Random(3000), static_cast<std::uint32_t>((3499211612ull * 3000) >> 32));
}

TEST(Generate, RandomOffsetStaysInItsTriangularRange) {
    SeedRandom(11);
    std::int16_t lowest = 0, highest = 0;
    for (int k = 0; k < 100000; ++k) {
        const std::int16_t offset = RandomOffset(3000);
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset);
    }
    // The first two bounds are hard limits. The other two show that the tails are reached: below
    // -2900 the two draws must add up to less than 100, as 5050 of 9000000 pairs do, so about 56
    // are expected here.
    EXPECT_GE(lowest, -3000);
    EXPECT_LE(highest, 2998);
    EXPECT_LT(lowest, -2900);
    EXPECT_GT(highest, 2900);
}

TEST(Generate, AmplitudesHalveFromTheTop) {
    struct Case {
        std::uint8_t plys;
        std::array<std::uint16_t, 9> amplitude;
    };
    const Case cases[] = {
        {8, {0, 11, 23, 46, 93, 187, 375, 750, 1500}},  // every level in use
        {7, {0, 23, 46, 93, 187, 375, 750, 1500, 0}},   // level 8 untouched
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plys " << int{c.plys});
        // Without this the 7-ply case would find the 1500 that the 8-ply case left at level 8.
        Amplitude.fill(0);
        Plys = c.plys;
        NewTerrain();
        EXPECT_EQ(Amplitude, c.amplitude);
    }
}

// Worked by hand from the table above: each entry Subdivide uses times the factor, to the nearest
// integer with ties to even; level 1, where refinement starts, and the levels past Plys keep
// theirs.
TEST(Generate, RoughnessScalesTheLevelsSubdivideUses) {
    struct Case {
        std::uint8_t plys;
        double roughness;
        std::array<std::uint16_t, 9> amplitude;
    };
    constexpr Case cases[] = {
        {8, 1, {0, 11, 23, 46, 93, 187, 375, 750, 1500}},  // the factor that changes nothing
        // the smallest factor: 11.5 and 187.5 are ties, to the even 12 and 188
        {8, 0.25, {0, 11, 6, 12, 23, 47, 94, 188, 375}},
        {8, 4, {0, 11, 92, 184, 372, 748, 1500, 3000, 6000}},  // the largest: no rounding at all
        {7, 1.5, {0, 23, 69, 140, 280, 562, 1125, 2250, 0}},   // level 8 untouched
        {1, 4, {0, 1500, 0, 0, 0, 0, 0, 0, 0}},  // a lone triangle: no level is subdivided
        // a factor below the command line's range: 23 * 0.01 rounds to 0, held up at 1
        {8, 0.01, {0, 11, 1, 1, 1, 2, 4, 8, 15}},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plys " << int{c.plys} << ", roughness " << c.roughness);
        Amplitude.fill(0);
        Plys = c.plys;
        NewTerrain();
        ScaleAmplitudes(c.roughness);
        EXPECT_EQ(Amplitude, c.amplitude);
    }
}

// The mean of |Z(j - 1) - 2 Z(j) + Z(j + 1)| along the rows of the landscape: how far each vertex
// stands off the line through its two neighbours. The corners span a plane, whose steps this does
// not see, so it measures the displacement alone.
double MeanBend() {
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (int i = 0; i <= GridSize; ++i) {
        for (int j = 1; i + j < GridSize; ++j) {
            const auto z = [&](int column) {
                return std::int32_t{GetVertex(MakeAddr(i, column, GridSize - i - column)).Z};
            };
            sum += std::abs(z(j - 1) - 2 * z(j) + z(j + 1));
            ++count;
        }
    }
    return static_cast<double>(sum) / static_cast<double>(count);
}

// The bend comes from the offsets alone, and each offset scales with its amplitude: one seed draws
// the same sequence at every roughness, and the reduction of a draw to its range keeps its place
// there. So the bend grows in proportion to the factor, but for the rounding of the amplitudes and
// of the midpoints.
TEST(Generate, TheBendGrowsWithTheRoughness) {
    struct Case {
        double roughness;
    };
    constexpr Case cases[] = {
        {0.25},  // the smallest: the finest amplitude, 5.75, rounds up to 6
        {0.5},   // gentler hills
        {2},     // crags
        {4},     // the largest
    };
    TerrainStateGuard guard;
    Plys = 8;
    for (const std::uint32_t seed : {1u, 42u, 4000000000u}) {
        SeedRandom(seed);
        GenerateTerrain(1);
        const double plain = MeanBend();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", roughness " << c.roughness);
            SeedRandom(seed);
            GenerateTerrain(c.roughness);
            EXPECT_NEAR(MeanBend() / plain, c.roughness, 0.1 * c.roughness);
        }
    }
}

// A corner lies within SeaLevel - 3000 .. SeaLevel + 2998, and each level sets a midpoint off the
// mean of its two ends by at most the level's amplitude, so no height lies further outside the
// corners' range than the sum of the amplitudes Subdivide uses: at most 4 x 2974 = 11896. Heights
// thus stay within -14896 .. 19894 at every sea level, far inside the 16 bits.
TEST(Generate, TheExtremeRoughnessesKeepHeightsWellInsideSixteenBits) {
    struct Case {
        double roughness;
        std::uint16_t seaLevel;
    };
    constexpr Case cases[] = {
        {MaxRoughness, MaxSeaLevel},  // the highest heights there can be
        {MaxRoughness, MinSeaLevel},  // the lowest
        {MinRoughness, MaxSeaLevel},  // the smallest amplitudes, which must not reach 0
        {MinRoughness, MinSeaLevel},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        for (std::uint8_t plys = 2; plys <= MaxPlys; ++plys) {
            for (std::uint32_t seed = 0; seed < 20; ++seed) {
                SCOPED_TRACE(testing::Message()
                             << "roughness " << c.roughness << ", sea level " << c.seaLevel
                             << ", plys " << int{plys} << ", seed " << seed);
                SeaLevel = c.seaLevel;
                Plys = plys;
                SeedRandom(seed);
                GenerateTerrain(c.roughness);
                const auto used = std::span(Amplitude).subspan(2, plys - 1u);
                EXPECT_GE(std::ranges::min(used), 1);
                const std::int32_t reach = std::accumulate(used.begin(), used.end(), 0);
                const std::int32_t low = c.seaLevel - 3000 - reach;
                const std::int32_t high = c.seaLevel + 2998 + reach;
                ASSERT_GE(low, -14896);
                ASSERT_LE(high, 19894);
                const auto landscape = std::span(VertexGrid).first(VertexCount);
                const auto [lowest, highest] =
                    std::ranges::minmax(landscape, {}, [](const TVertex& v) { return v.Z; });
                EXPECT_GE(lowest.Z, low);
                EXPECT_LE(highest.Z, high);
            }
        }
    }
}

TEST(Generate, NewTerrainPlacesCornersAndMarksTheRestUnset) {
    TerrainStateGuard guard;
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SeedRandom(seed);
        Plys = 2;
        NewTerrain();
        const TVertex a = GetVertex(CornerA), b = GetVertex(CornerB), c = GetVertex(CornerC);
        EXPECT_EQ(a.X, 2687);
        EXPECT_EQ(a.Y, 7);
        EXPECT_EQ(b.X, 4566);
        EXPECT_EQ(b.Y, 3908);
        EXPECT_EQ(c.X, 248);
        EXPECT_EQ(c.Y, 3585);
        EXPECT_LE(a.Z, b.Z);
        EXPECT_LE(a.Z, c.Z);
        for (const TVertex& z : {a, b, c}) {
            EXPECT_GE(z.Z, SeaLevel - 3000);
            EXPECT_LE(z.Z, SeaLevel + 2998);
        }
        EXPECT_EQ(GetVertex(MakeAddr(0, 1, 1)), UnsetVertex);
        // A 2-ply grid has six vertices, so index 6 starts the unused rest of the array, which
        // must be unset too.
        EXPECT_TRUE(std::all_of(VertexGrid.begin() + 6, VertexGrid.end(),
                                [](const TVertex& v) { return v == UnsetVertex; }));
    }
}

// When all three corners come out below the sea, corner B alone is drawn again until it lies
// strictly above; then the swaps put the lowest height at A.
TEST(Generate, DrownedCornersLiftCornerB) {
    TerrainStateGuard guard;
    SeaLevel = 100;
    int drowned = 0;
    for (std::uint32_t seed = 0; seed < 400 && drowned < 5; ++seed) {
        SeedRandom(seed);
        std::vector<std::int32_t> heights;
        for (int corner = 0; corner < 3; ++corner) heights.push_back(DrawOffset(3000) + SeaLevel);
        if (!std::all_of(heights.begin(), heights.end(), [](std::int32_t z) { return z < 100; })) {
            continue;
        }
        ++drowned;
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::uint64_t drawsExpected = 6;
        std::int32_t lifted = 0;
        do {
            lifted = DrawOffset(3000) + SeaLevel;
            drawsExpected += 2;
        } while (lifted <= 100);
        std::vector<std::int32_t> expected{heights[0], lifted, heights[2]};

        Plys = 1;
        EXPECT_EQ(DrawsAfterSeed(seed, NewTerrain), drawsExpected);
        std::vector<std::int32_t> got{GetVertex(CornerA).Z, GetVertex(CornerB).Z,
                                      GetVertex(CornerC).Z};
        EXPECT_EQ(got[0], *std::min_element(expected.begin(), expected.end()));
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(drowned, 5) << "too few seeds with three drowned corners";
}

// At 3 plys the twelve inner vertices are computed in this order, each from the first endpoint
// toward the second, with the amplitude of its level; worked out by hand from the recursion.
TEST(Generate, ThreePlyVerticesComeInRecursionOrder) {
    struct Row {
        TVertexAddr mid, from, to;
        std::uint16_t amplitude;
    };
    constexpr Row rows[] = {
        {{0, 2, 2}, {0, 4, 0}, {0, 0, 4}, 1500},  // top level: A to B
        {{2, 0, 2}, {0, 0, 4}, {4, 0, 0}, 1500},  // B to C
        {{2, 2, 0}, {4, 0, 0}, {0, 4, 0}, 1500},  // C to A
        {{2, 1, 1}, {2, 2, 0}, {2, 0, 2}, 750},   // corner child at C
        {{3, 0, 1}, {2, 0, 2}, {4, 0, 0}, 750},  {{3, 1, 0}, {4, 0, 0}, {2, 2, 0}, 750},
        {{0, 1, 3}, {0, 2, 2}, {0, 0, 4}, 750},  // corner child at B
        {{1, 0, 3}, {0, 0, 4}, {2, 0, 2}, 750},  {{1, 1, 2}, {2, 0, 2}, {0, 2, 2}, 750},
        {{1, 2, 1}, {2, 2, 0}, {0, 2, 2}, 750},  // middle child: two of three already made
        {{0, 3, 1}, {0, 4, 0}, {0, 2, 2}, 750},  // corner child at A: one already made
        {{1, 3, 0}, {2, 2, 0}, {0, 4, 0}, 750},
    };
    TerrainStateGuard guard;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Plys = 3;
        const std::uint64_t newTerrainDraws = DrawsAfterSeed(seed, NewTerrain).value();
        GenerateSeeded(3, seed);

        SeedRandom(seed);
        for (std::uint64_t k = 0; k < newTerrainDraws; ++k) Random(3000);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message()
                         << "vertex " << int{row.mid.I} << "," << int{row.mid.J});
            const TVertex from = GetVertex(row.from), to = GetVertex(row.to),
                          mid = GetVertex(row.mid);
            EXPECT_EQ(mid.X, from.X + (to.X - from.X) / 2);
            EXPECT_EQ(mid.Y, from.Y + (to.Y - from.Y) / 2);
            EXPECT_EQ(mid.Z, from.Z + (to.Z - from.Z) / 2 + DrawOffset(row.amplitude));
        }
    }
}

TEST(Generate, EveryDepthFillsItsGridDrawingTwicePerVertex) {
    TerrainStateGuard guard;
    for (std::uint8_t plys = MinPlys; plys <= MaxPlys; ++plys) {
        SCOPED_TRACE(testing::Message() << "plys " << int{plys});
        Plys = plys;
        const std::uint64_t corners = DrawsAfterSeed(plys, NewTerrain).value();
        const std::uint64_t whole = DrawsAfterSeed(plys, [] { GenerateTerrain(); }).value();
        EXPECT_EQ(whole - corners, 2u * (VertexCount - 3u));
        EXPECT_TRUE(std::none_of(VertexGrid.begin(), VertexGrid.begin() + VertexCount,
                                 [](const TVertex& v) { return v.X == UnsetCoord; }));
        EXPECT_TRUE(std::all_of(VertexGrid.begin() + VertexCount, VertexGrid.end(),
                                [](const TVertex& v) { return v == UnsetVertex; }));
    }
}

TEST(Generate, MidpointsRoundTowardTheFirstEndpoint) {
    TerrainStateGuard guard;
    Plys = 2;
    NewTerrain();
    // Set after NewTerrain, which would overwrite them. From A the midpoint is 0 + 3 / 2 = 1 and 3
    // - 3 / 2 = 2; from B it would be 2 and 1.
    PutVertex(CornerA, MakeVertex(0, 3, 0));
    PutVertex(CornerB, MakeVertex(3, 0, 0));
    Amplitude[2] = 1;  // Random(1) is always 0, so the offset is -1
    Subdivide(CornerA, CornerB, CornerC, 2);
    EXPECT_EQ(GetVertex(MakeAddr(0, 1, 1)), MakeVertex(1, 2, -1));
}

TEST(Generate, OneSeedGivesOneLandscape) {
    TerrainStateGuard guard;
    GenerateSeeded(8, 12345);
    const auto first = VertexGrid;
    GenerateSeeded(8, 12345);
    EXPECT_EQ(VertexGrid, first);
    GenerateSeeded(8, 12346);
    EXPECT_NE(VertexGrid, first);
}

}  // namespace

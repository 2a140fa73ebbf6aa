#include "export/refine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <vector>

#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "tests/export/hand_grid.h"
#include "tests/support/landscapes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using exporter::RefinedLattice;
using exporter::RefineRandom;
using terrain::MakeVertex;
using test_support::TerrainStateGuard;

terrain::TVertex Landscape(std::uint32_t i, std::uint32_t j) {
    return terrain::GetVertex(
        terrain::MakeAddr(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                          terrain::GridSize - static_cast<std::int32_t>(i + j)));
}

TEST(Refine, KeepsEveryLandscapeVertexWhereItIs) {
    struct Case {
        std::uint8_t plys, levels;
        std::uint32_t seed;
    };
    constexpr Case cases[] = {
        {1, 5, 3},   // three corners, 32 steps apart
        {5, 2, 8},   // a middle depth
        {8, 5, 42},  // the whole grid to 13 plys
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plys " << int(c.plys) << " refined " << int(c.levels));
        test_support::GenerateSeeded(c.plys, c.seed);
        const RefinedLattice lattice(c.levels, c.seed);
        const std::uint32_t stride = 1u << c.levels;
        ASSERT_EQ(lattice.Side(), std::uint32_t{terrain::GridSize} * stride);
        int moved = 0;
        for (std::uint32_t i = 0; i <= terrain::GridSize; ++i) {
            for (std::uint32_t j = 0; i + j <= terrain::GridSize; ++j) {
                const terrain::TVertex v = Landscape(i, j);
                const exporter::GroundPoint g = lattice.Ground(i * stride, j * stride);
                if (lattice.Z(i * stride, j * stride) != v.Z || g.X != v.X || g.Y != v.Y) ++moved;
            }
        }
        EXPECT_EQ(moved, 0);
    }
}

// One facet B (0, 0), C (0, 64), A (64, 0) refined twice: the lattice of side 4 lies evenly over
// it, (i, j) at X = 16 j, Y = 16 i.
TEST(Refine, PlacesNewVerticesAtTheMeansOfTheirEdges) {
    struct Case {
        std::uint32_t i, j;
        double x, y;
    };
    constexpr Case cases[] = {
        {0, 2, 32, 0},   // the middle of B to A, made first
        {2, 2, 32, 32},  // the middle of A to C
        {1, 2, 32, 16},  // a second-level point inside the facet
        {3, 1, 16, 48},  // and one beside C
        {4, 0, 0, 64},   // C itself
    };
    TerrainStateGuard guard;
    export_test::SetGrid(1, {MakeVertex(0, 0, 0), MakeVertex(64, 0, 0), MakeVertex(0, 64, 0)});
    const RefinedLattice lattice(2, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.i << ", " << c.j << ")");
        const exporter::GroundPoint g = lattice.Ground(c.i, c.j);
        EXPECT_EQ(g.X, c.x);
        EXPECT_EQ(g.Y, c.y);
    }
}

// A row's ground points, worked out a stretch of a landscape facet at a time, are the very
// doubles that each point's own position gives.
TEST(Refine, GroundRowsGiveEachPointsGround) {
    enum class Grid : std::uint8_t { Generated, OverTheWholeGround, Tilted };
    struct Case {
        Grid grid;
        std::uint8_t plys, levels;
    };
    constexpr Case cases[] = {
        {Grid::Generated, 8, 3},           // every facet of the grid, a lattice of side 1024
        {Grid::Generated, 3, 5},           // the finest stretches, 32 points a facet
        {Grid::OverTheWholeGround, 6, 4},  // facets that turn over, differences of 65535
        {Grid::Tilted, 1, 5},              // one facet, no side along an axis, odd coordinates
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << int(c.grid) << ", plys " << int(c.plys)
                                        << " refined " << int(c.levels));
        switch (c.grid) {
        case Grid::Generated:
            test_support::GenerateSeeded(c.plys, 42);
            break;
        case Grid::OverTheWholeGround:
            test_support::PutFacetsOverTheWholeGround(c.plys, test_support::GroundLimits);
            break;
        case Grid::Tilted:
            export_test::SetGrid(1, {MakeVertex(-7, 3, 0), MakeVertex(30001, -2999, 0),
                                     MakeVertex(-12345, 27183, 0)});
            break;
        }
        const RefinedLattice lattice(c.levels, 1);
        std::vector<exporter::GroundPoint> row;
        std::size_t differ = 0;
        for (std::uint32_t i = 0; i <= lattice.Side(); ++i) {
            lattice.GroundRow(i, row);
            ASSERT_EQ(row.size(), lattice.Side() - i + 1);
            for (std::uint32_t j = 0; j < row.size(); ++j) {
                const exporter::GroundPoint g = lattice.Ground(i, j);
                if (std::bit_cast<std::uint64_t>(row[j].X) != std::bit_cast<std::uint64_t>(g.X) ||
                    std::bit_cast<std::uint64_t>(row[j].Y) != std::bit_cast<std::uint64_t>(g.Y)) {
                    ++differ;
                }
            }
        }
        EXPECT_EQ(differ, 0u);
    }
}

// Where a new vertex of the lattice was made, and its edge's ends: the largest step h at which
// (i, j) lies on the lattice of step h but not of 2h.
struct Made {
    std::uint32_t level;  // 1 for the first new level
    std::uint32_t ends[2][2];
};

Made MadeAt(std::uint32_t i, std::uint32_t j, std::uint32_t stride) {
    std::uint32_t h = stride / 2, level = 1;
    while (i % h != 0 || j % h != 0) h /= 2, ++level;
    const bool iOdd = (i / h) % 2 == 1, jOdd = (j / h) % 2 == 1;
    if (iOdd && jOdd) return {level, {{i - h, j + h}, {i + h, j - h}}};
    if (iOdd) return {level, {{i - h, j}, {i + h, j}}};
    return {level, {{i, j - h}, {i, j + h}}};
}

// Each new vertex is the mean of its edge's ends plus an offset within the amplitude of its
// level, which starts at the amplitude table's entry after the landscape's last and halves; the
// largest offsets come close to it, so neither a smaller nor a larger amplitude passes.
TEST(Refine, OffsetsFollowTheHalvingAmplitude) {
    struct Case {
        std::uint8_t plys, levels;
        double first;
    };
    constexpr Case cases[] = {
        {8, 3, 11},    // 3000 >> 8, the entry generation never uses; then 5.5 and 2.75
        {5, 3, 93},    // 3000 >> 5
        {1, 5, 1500},  // a single facet: its first subdivision's amplitude
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plys " << int(c.plys));
        test_support::GenerateSeeded(c.plys, 5);
        const RefinedLattice lattice(c.levels, 77);
        const std::uint32_t stride = 1u << c.levels;
        std::vector<double> largest(c.levels + 1, 0.0);
        std::vector<std::size_t> count(c.levels + 1, 0);
        for (std::uint32_t i = 0; i <= lattice.Side(); ++i) {
            for (std::uint32_t j = 0; i + j <= lattice.Side(); ++j) {
                if (i % stride == 0 && j % stride == 0) continue;
                const Made m = MadeAt(i, j, stride);
                const double mean = (double{lattice.Z(m.ends[0][0], m.ends[0][1])} +
                                     lattice.Z(m.ends[1][0], m.ends[1][1])) /
                                    2;
                largest[m.level] = std::max(largest[m.level], std::abs(lattice.Z(i, j) - mean));
                ++count[m.level];
            }
        }
        double amplitude = c.first;
        for (std::uint32_t level = 1; level <= c.levels; ++level, amplitude /= 2) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            // The float the height is kept in rounds by a few thousandths at most.
            EXPECT_LE(largest[level], amplitude + 0.01);
            if (count[level] >= 1000) {
                EXPECT_GT(largest[level], 0.9 * amplitude);
            }
        }
    }
}

TEST(Refine, TheSameSeedGivesTheSameHeights) {
    TerrainStateGuard guard;
    test_support::GenerateSeeded(4, 9);
    const RefinedLattice first(3, 1234), again(3, 1234), other(3, 1235);
    int different = 0, fromOther = 0;
    for (std::uint32_t i = 0; i <= first.Side(); ++i) {
        for (std::uint32_t j = 0; i + j <= first.Side(); ++j) {
            different += first.Z(i, j) != again.Z(i, j) ? 1 : 0;
            fromOther += first.Z(i, j) != other.Z(i, j) ? 1 : 0;
        }
    }
    EXPECT_EQ(different, 0);
    // All but the 45 vertices of the landscape differ: a side of 64 steps has 65 * 66 / 2.
    EXPECT_EQ(fromOther, 65 * 66 / 2 - 45);
}

TEST(RefineRandom, MatchesSplitmix64) {
    // splitmix64 from seed 0 gives 0xE220A8397B1DCDAF first and 0x6E789E6AA1B965F4 second; the
    // halves of each, summed and divided by 2^32, less 1, times the amplitude.
    const RefineRandom random(0);
    EXPECT_DOUBLE_EQ(random.Offset(0, 1.0), (0xE220A839ull + 0x7B1DCDAFull) / 0x1p32 - 1);
    EXPECT_DOUBLE_EQ(random.Offset(1, 11.0), ((0x6E789E6Aull + 0xA1B965F4ull) / 0x1p32 - 1) * 11);
}

// The sum of two uniforms less one: inside (-a, a), centred on 0, and triangular, so that three
// quarters of the offsets lie within half the amplitude (a uniform offset would put half there).
TEST(RefineRandom, OffsetsAreTriangular) {
    const RefineRandom random(99);
    constexpr std::uint64_t Draws = 200000;
    double sum = 0;
    std::uint64_t inner = 0, outside = 0;
    for (std::uint64_t k = 0; k < Draws; ++k) {
        const double x = random.Offset(k, 8.0);
        sum += x;
        inner += std::abs(x) < 4.0 ? 1 : 0;
        outside += std::abs(x) >= 8.0 ? 1 : 0;
    }
    EXPECT_EQ(outside, 0u);
    EXPECT_NEAR(sum / Draws, 0.0, 0.05);
    EXPECT_NEAR(static_cast<double>(inner) / Draws, 0.75, 0.01);
}

TEST(LandscapeHash, IsFnv1aOfTheLandscapeFile) {
    TerrainStateGuard guard;
    // FNV-1a 64 of the 19 bytes 01, 01 00 02 00 03 00, 04 00 05 00 06 00, 07 00 08 00 09 00.
    export_test::SetGrid(1, {MakeVertex(1, 2, 3), MakeVertex(4, 5, 6), MakeVertex(7, 8, 9)});
    EXPECT_EQ(exporter::LandscapeHash(), 0x52A490C8A2E44675u);

    // A generated landscape and the same one loaded from its file hash alike.
    test_support::TempDir dir;
    test_support::GenerateSeeded(6, 31);
    const std::uint64_t generated = exporter::LandscapeHash();
    ASSERT_TRUE(terrain::SaveLandscape(dir / "l.vn"));
    test_support::GenerateSeeded(6, 32);
    EXPECT_NE(exporter::LandscapeHash(), generated);
    ASSERT_TRUE(terrain::LoadLandscape(dir / "l.vn"));
    EXPECT_EQ(exporter::LandscapeHash(), generated);
}

}  // namespace

#include <gtest/gtest.h>

#include <set>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using namespace terrain;
using test_support::TerrainStateGuard;

TEST(Grid, SizesFollowDepth) {
    struct Case {
        std::uint8_t plys;
        std::uint16_t gridSize, rowCount, vertexCount;
    };
    constexpr Case cases[] = {
        {1, 1, 2, 3},  // one triangle: its corners only
        {2, 2, 3, 6},  // first subdivision: a midpoint on each side
        {3, 4, 5, 15},       {4, 8, 9, 45},     {5, 16, 17, 153},
        {6, 32, 33, 561},    {7, 64, 65, 2145},  // the window's starting depth
        {8, 128, 129, 8385},                     // the whole capacity of the grid
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plys " << int{c.plys});
        Plys = c.plys;
        NewTerrain();
        EXPECT_EQ(GridSize, c.gridSize);
        EXPECT_EQ(RowCount, c.rowCount);
        EXPECT_EQ(VertexCount, c.vertexCount);
        EXPECT_EQ(GridDepth(), c.plys);
    }
}

TEST(Grid, CornersSitAtTheirIndexes) {
    struct Case {
        std::uint8_t plys;
        std::uint16_t indexB, indexA, indexC;
    };
    constexpr Case cases[] = {
        {1, 0, 1, 2},  // the three corners are the whole grid
        {2, 0, 2, 5},
        {8, 0, 128, 8384},  // CornerC is the last entry of the array
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plys " << int{c.plys});
        Plys = c.plys;
        NewTerrain();
        EXPECT_EQ(VertexIndex(CornerB), c.indexB);
        EXPECT_EQ(VertexIndex(CornerA), c.indexA);
        EXPECT_EQ(VertexIndex(CornerC), c.indexC);
    }
}

TEST(Grid, TwoPlyOrderIsRowByRow) {
    TerrainStateGuard guard;
    Plys = 2;
    NewTerrain();
    constexpr TVertexAddr order[] = {{0, 0, 2}, {0, 1, 1}, {0, 2, 0},
                                     {1, 0, 1}, {1, 1, 0}, {2, 0, 0}};
    for (std::uint16_t index = 0; index < 6; ++index) {
        EXPECT_EQ(VertexIndex(order[index]), index);
    }
}

TEST(Grid, IndexMapsValidAddressesOneToOne) {
    TerrainStateGuard guard;
    for (std::uint8_t plys = MinPlys; plys <= MaxPlys; ++plys) {
        SCOPED_TRACE(testing::Message() << "plys " << int{plys});
        Plys = plys;
        NewTerrain();
        std::set<std::uint16_t> seen;
        for (int i = 0; i <= GridSize; ++i) {
            for (int j = 0; i + j <= GridSize; ++j) {
                const std::uint16_t index = VertexIndex(MakeAddr(i, j, GridSize - i - j));
                EXPECT_LT(index, VertexCount);
                seen.insert(index);
            }
        }
        EXPECT_EQ(seen.size(), VertexCount);
    }
}

TEST(Grid, MidAddrRoundsEachFieldDown) {
    struct Case {
        TVertexAddr a, b, mid;
    };
    constexpr Case cases[] = {
        {{0, 128, 0}, {0, 0, 128}, {0, 64, 64}},              // the top edge of an 8-ply grid
        {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}},                    // odd sums round down
        {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}},  // the sum needs nine bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MidAddr(c.a, c.b), c.mid);
    }
}

TEST(Grid, MakeAddrTakesTheLowBytes) {
    EXPECT_EQ(MakeAddr(256 + 3, -1, 7), (TVertexAddr{3, 255, 7}));
}

TEST(Grid, SwapsExchangeWholeRecordsOrHeights) {
    TVertex a = MakeVertex(1, 2, 3);
    TVertex b = MakeVertex(4, 5, 6);
    SwapZ(a, b);
    EXPECT_EQ(a, MakeVertex(1, 2, 6));
    EXPECT_EQ(b, MakeVertex(4, 5, 3));
    a = MakeVertex(1, 2, 3);
    b = MakeVertex(4, 5, 6);
    SwapVertices(a, b);
    EXPECT_EQ(a, MakeVertex(4, 5, 6));
    EXPECT_EQ(b, MakeVertex(1, 2, 3));
}

TEST(Grid, PutAndGetUseTheSameIndex) {
    TerrainStateGuard guard;
    Plys = 3;
    NewTerrain();
    const TVertexAddr addr{2, 1, 1};
    PutVertex(addr, MakeVertex(-7, 8, -9));
    EXPECT_EQ(GetVertex(addr), MakeVertex(-7, 8, -9));
    EXPECT_EQ(VertexGrid[15 - Triangular(3) + 1], MakeVertex(-7, 8, -9));
}

// A pass can hold an address made for a deeper grid than the one a command just loaded.
TEST(Grid, StaleAddressReadsInsideTheGrid) {
    TerrainStateGuard guard;
    Plys = 1;
    NewTerrain();
    const TVertexAddr deepAddress{3, 0, 125};  // a row of the 8-ply lattice the small grid lacks
    ASSERT_GE(VertexIndex(deepAddress), MaxVertices);
    EXPECT_EQ(GetVertex(deepAddress), UnsetVertex);
}

}  // namespace

#include "render/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

#include "render/colors.h"
#include "render/settings.h"
#include "terrain/settings.h"
#include "tests/render/render_fixture.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using terrain::MakeAddr;
using terrain::TVertexAddr;

// Each facet drawn, as the addresses its projected corners name (see Labelled).
std::vector<std::array<TVertexAddr, 3>> FacetsDrawn(const test_support::RecordingCanvas& canvas) {
    std::vector<std::array<TVertexAddr, 3>> facets;
    for (const auto& shape : canvas.Shapes()) {
        facets.push_back({render_test::AddressOf(shape[0]), render_test::AddressOf(shape[1]),
                          render_test::AddressOf(shape[2])});
    }
    return facets;
}

// The facet's corners in a fixed order, so that one triangle counts once however it is walked.
std::array<std::uint8_t, 9> Key(std::array<TVertexAddr, 3> f) {
    std::ranges::sort(f, {}, [](const TVertexAddr& a) { return std::array{a.I, a.J, a.K}; });
    return {f[0].I, f[0].J, f[0].K, f[1].I, f[1].J, f[1].K, f[2].I, f[2].J, f[2].K};
}

enum class Role : std::uint8_t { Upright, Inverted, Neither };

// A lattice triangle of the given side whose first corner is its apex: upright when that apex lies
// one side nearer CornerA (J larger) than the other two, inverted when it lies one side farther.
Role RoleOf(const std::array<TVertexAddr, 3>& f, int side) {
    const auto near = [side](const TVertexAddr& p, const TVertexAddr& q) {
        const int di = p.I - q.I, dj = p.J - q.J, dk = p.K - q.K;
        return di + dj + dk == 0 && std::max({std::abs(di), std::abs(dj), std::abs(dk)}) == side;
    };
    const auto& [a, b, c] = f;
    if (!near(a, b) || !near(b, c) || !near(c, a) || b.J != c.J) return Role::Neither;
    if (a.J == b.J + side) return Role::Upright;
    if (a.J + side == b.J) return Role::Inverted;
    return Role::Neither;
}

class DrawSurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        terrain::SeaLevel = 100;
        render::OutputWidth = render_test::LabelledOutput;
        render::OutputHeight = render_test::LabelledOutput;
        render::UseScreenColors();
    }

    // A pass over the labelled grid of depth gridDepth, walked plys deep.
    void Walk(std::uint8_t gridDepth, std::uint8_t plys, std::uint8_t mode) {
        render_test::FillGrid(gridDepth, render_test::Labelled);
        terrain::Plys = plys;
        render::DrawMode = mode;
        canvas = {};
        progress = test_support::RecordingProgress(&canvas);
        render::DrawSurface(canvas, progress, terrain::CornerA, terrain::CornerB, terrain::CornerC,
                            plys, render::Orientation::Upright);
    }

    test_support::TerrainStateGuard terrainGuard_;
    test_support::RenderStateGuard renderGuard_;
    test_support::RecordingCanvas canvas;
    test_support::RecordingProgress progress;
};

TEST_F(DrawSurfaceTest, TwoPlysGoBackToFront) {
    const std::vector<std::array<TVertexAddr, 3>> order = {
        {MakeAddr(1, 1, 0), MakeAddr(1, 0, 1), MakeAddr(2, 0, 0)},  // corner child at C, back
        {MakeAddr(0, 1, 1), MakeAddr(0, 0, 2), MakeAddr(1, 0, 1)},  // corner child at B, back
        {MakeAddr(1, 0, 1), MakeAddr(1, 1, 0), MakeAddr(0, 1, 1)},  // the middle, inverted
        {MakeAddr(0, 2, 0), MakeAddr(0, 1, 1), MakeAddr(1, 1, 0)},  // corner child at A, front
    };
    Walk(2, 2, render::FilledMode);
    EXPECT_EQ(FacetsDrawn(canvas), order);
    // Outlined: the inverted facet, wholly above the sea, adds nothing.
    Walk(2, 2, render::OutlinedMode);
    EXPECT_EQ(FacetsDrawn(canvas), (std::vector{order[0], order[1], order[3]}));
    EXPECT_TRUE(progress.steps.empty());
}

TEST_F(DrawSurfaceTest, OnePlyIsTheWholeTriangle) {
    for (const std::uint8_t mode :
         {render::OutlinedMode, render::FilledMode, render::RenderedMode}) {
        SCOPED_TRACE(int{mode});
        Walk(1, 1, mode);
        if (mode == render::RenderedMode) {
            // Grays do not name addresses; one shape is enough here.
            EXPECT_EQ(canvas.Shapes().size(), 1u);
            continue;
        }
        EXPECT_EQ(FacetsDrawn(canvas),
                  (std::vector{std::array{terrain::CornerA, terrain::CornerB, terrain::CornerC}}));
        EXPECT_TRUE(progress.steps.empty());
    }
}

TEST_F(DrawSurfaceTest, EveryFinestTriangleOnceInItsRoles) {
    for (std::uint8_t plys = 1; plys <= 8; ++plys) {
        SCOPED_TRACE(testing::Message() << "plys " << int{plys});
        const std::size_t n = std::size_t{1} << (plys - 1);
        Walk(plys, plys, render::FilledMode);
        std::size_t upright = 0, inverted = 0;
        std::set<std::array<std::uint8_t, 9>> seen;
        for (const auto& facet : FacetsDrawn(canvas)) {
            const Role role = RoleOf(facet, 1);
            upright += role == Role::Upright;
            inverted += role == Role::Inverted;
            seen.insert(Key(facet));
        }
        EXPECT_EQ(upright, n * (n + 1) / 2);
        EXPECT_EQ(inverted, n * (n - 1) / 2);
        EXPECT_EQ(seen.size(), n * n);
        // Outlined mode skips exactly the inverted ones.
        Walk(plys, plys, render::OutlinedMode);
        EXPECT_EQ(canvas.Shapes().size(), n * (n + 1) / 2);
    }
}

TEST_F(DrawSurfaceTest, ReportsSixteenFacetsAheadOfEachLevelThreeTriangle) {
    constexpr std::size_t OpsPerFacet = 3;  // pen, brush, polygon in filled mode
    for (std::uint8_t plys = 1; plys <= 8; ++plys) {
        SCOPED_TRACE(testing::Message() << "plys " << int{plys});
        Walk(plys, plys, render::FilledMode);
        const std::size_t calls = plys < 3 ? 0 : std::size_t{1} << (2 * (plys - 3));
        ASSERT_EQ(progress.steps.size(), calls);
        for (std::size_t k = 0; k < calls; ++k) {
            EXPECT_EQ(progress.steps[k].count, 16);
            EXPECT_EQ(progress.steps[k].opsBefore, k * 16 * OpsPerFacet);
        }
    }
}

TEST_F(DrawSurfaceTest, DeeperThanTheGridRepeatsVertices) {
    // Depth 7 drawn with 8: every address still names a grid vertex, and 12352 of the 16384
    // facets have corners that coincide.
    Walk(7, 8, render::FilledMode);
    const auto facets = FacetsDrawn(canvas);
    ASSERT_EQ(facets.size(), 16384u);
    const auto coinciding = std::ranges::count_if(
        facets, [](const auto& f) { return f[0] == f[1] || f[1] == f[2] || f[2] == f[0]; });
    EXPECT_EQ(coinciding, 12352);
    EXPECT_EQ(progress.steps.size(), 1024u);
}

TEST_F(DrawSurfaceTest, ShallowerThanTheGridDrawsCoarseFacets) {
    // Depth 5 (GridSize 16) drawn with 3 plys: 16 facets of side 4 on lattice vertices.
    Walk(5, 3, render::FilledMode);
    const auto facets = FacetsDrawn(canvas);
    ASSERT_EQ(facets.size(), 16u);
    std::set<std::array<std::uint8_t, 9>> seen;
    for (const auto& facet : facets) {
        for (const TVertexAddr& a : facet) {
            EXPECT_EQ(a.I % 4 + a.J % 4 + a.K % 4, 0);
            EXPECT_EQ(a.I + a.J + a.K, 16);
        }
        EXPECT_NE(RoleOf(facet, 4), Role::Neither);
        seen.insert(Key(facet));
    }
    EXPECT_EQ(seen.size(), 16u);
}

}  // namespace

#include "render/facet.h"

#include <gtest/gtest.h>

#include "render/colors.h"
#include "render/settings.h"
#include "terrain/settings.h"
#include "tests/render/render_fixture.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using render::UncutFacet;
using render_test::DrawnShape;
using render_test::Expected;
using terrain::TVertex;

TEST(SeaCrossing, StepsFromTheWetEndTruncating) {
    struct Case {
        TVertex wet, dry;
        std::uint16_t seaLevel;
        TVertex crossing;
    };
    constexpr Case cases[] = {
        {{0, 0, 0}, {100, 50, 200}, 100, {50, 25, 100}},    // t = 2500, the midpoint
        {{10, 10, 90}, {13, 17, 103}, 100, {12, 15, 100}},  // t = 3846, offsets truncated
        {{20, 30, 90}, {13, 17, 103}, 100, {15, 21, 100}},  // negative offsets truncate toward zero
        {{7, 8, 100}, {50, 60, 300}, 100, {7, 8, 100}},     // a wet end at sea level: t = 0
        {{0, 0, -5}, {40, -40, 5}, 0, {20, -20, 0}},        // sea level 0, a negative wet end
        // Heights 65535 apart, which only a foreign file holds: d = 65535 in 32 bits (16 bits
        // would make it -1), so t = 32868 * 5000 / 65535 = 2507 and the step stays short.
        {{0, 0, -32768}, {10000, -10000, 32767}, 100, {5014, -5014, 100}},
        {{0, 0, -32768}, {4, 4, 32767}, 5000, {2, 2, 5000}},  // t = 2881 at the highest sea
    };
    test_support::TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wet " << c.wet.X << "," << c.wet.Y << "," << c.wet.Z
                                        << " dry " << c.dry.X << "," << c.dry.Y << "," << c.dry.Z);
        terrain::SeaLevel = c.seaLevel;
        TVertex keep = c.wet;
        EXPECT_EQ(render::SeaCrossing(keep, c.dry, render::WetEnd::Keep), c.crossing);
        EXPECT_EQ(keep, c.wet);
        TVertex flatten = c.wet;
        EXPECT_EQ(render::SeaCrossing(flatten, c.dry, render::WetEnd::Flatten), c.crossing);
        EXPECT_EQ(flatten, (TVertex{c.wet.X, c.wet.Y, static_cast<std::int16_t>(c.seaLevel)}));
    }
}

TEST(IsWet, ComparesWidenedHeights) {
    test_support::TerrainStateGuard guard;
    terrain::SeaLevel = 100;
    EXPECT_TRUE(render::IsWet({0, 0, 100}));  // at sea level is wet
    EXPECT_FALSE(render::IsWet({0, 0, 101}));
    terrain::SeaLevel = 0;
    EXPECT_TRUE(render::IsWet({0, 0, -1}));  // negative heights are always wet
    EXPECT_TRUE(render::IsWet({0, 0, -32768}));
    EXPECT_FALSE(render::IsWet({0, 0, 1}));
}

// One facet on a one-ply grid, so that A, B and C are the grid's corners.
class DrawFacetTest : public testing::Test {
protected:
    std::vector<DrawnShape> Draw(const TVertex& a, const TVertex& b, const TVertex& c,
                                 UncutFacet uncut) {
        render_test::FillGrid(1, [&](const terrain::TVertexAddr& addr) {
            return addr == terrain::CornerA ? a : addr == terrain::CornerB ? b : c;
        });
        test_support::RecordingCanvas canvas;
        render::DrawFacet(canvas, terrain::CornerA, terrain::CornerB, terrain::CornerC, uncut);
        return render_test::DrawnShapes(canvas);
    }

    void SetUp() override {
        render::OutputWidth = 640;
        render::OutputHeight = 400;
        terrain::SeaLevel = 100;
        render::UseScreenColors();
    }

    test_support::TerrainStateGuard terrainGuard_;
    test_support::RenderStateGuard renderGuard_;
};

TEST_F(DrawFacetTest, DrawsEachCaseOfWetCorners) {
    // Hand-worked crossings at sea level 100: (0,0,0)-(100,50,200) meets it at (50,25,100),
    // (200,0,0)-(100,50,200) at (150,25,100), (0,0,0)-(200,0,200) at (100,0,100).
    constexpr TVertex wet0{0, 0, 0}, wet200{200, 0, 0}, dry{100, 50, 200}, dry200{200, 0, 200};
    constexpr TVertex atSea0{0, 0, 100}, atSea200{200, 0, 100};
    constexpr TVertex w1{50, 25, 100}, w2{150, 25, 100}, w3{100, 0, 100};
    const auto land = render::LandColors, water = render::WaterColors;
    struct Case {
        const char* name;
        TVertex a, b, c;
        UncutFacet uncut;
        std::vector<DrawnShape> shapes;
    };
    for (const std::uint8_t mode : {render::OutlinedMode, render::FilledMode}) {
        render::DrawMode = mode;
        const Case cases[] = {
            {"all dry",
             dry,
             dry200,
             {0, 100, 300},
             UncutFacet::Draw,
             {Expected(land, {dry, dry200, {0, 100, 300}})}},
            {"all dry, not whole", dry, dry200, {0, 100, 300}, UncutFacet::Skip, {}},
            {"all wet, flattened",
             wet0,
             wet200,
             {5, 5, -7},
             UncutFacet::Draw,
             {Expected(water, {atSea0, atSea200, {5, 5, 100}})}},
            {"all at sea level, not whole", atSea0, atSea200, {5, 5, 100}, UncutFacet::Skip, {}},
            // A and B wet: C comes first, the water quadrilateral runs W1, old B, old A, W2.
            {"A and B wet",
             wet0,
             wet200,
             dry,
             UncutFacet::Skip,
             {Expected(water, {w2, atSea200, atSea0, w1}), Expected(land, {w2, dry, w1})}},
            // B wet alone: it swaps with A; both crossings come from its own height.
            {"B wet",
             dry,
             wet0,
             dry200,
             UncutFacet::Skip,
             {Expected(water, {w1, atSea0, w3}), Expected(land, {w1, dry, dry200, w3})}},
            // C wet alone swaps with A.
            {"C wet",
             dry,
             dry200,
             wet0,
             UncutFacet::Draw,
             {Expected(water, {w3, atSea0, w1}), Expected(land, {w3, dry200, dry, w1})}},
            // A corner exactly at sea level is wet; the water triangle collapses to that point.
            {"A at sea level",
             atSea0,
             dry,
             dry200,
             UncutFacet::Skip,
             {Expected(water, {atSea0, atSea0, atSea0}),
              Expected(land, {atSea0, dry, dry200, atSea0})}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << int{mode});
            EXPECT_EQ(Draw(c.a, c.b, c.c, c.uncut), c.shapes);
        }
    }
}

TEST_F(DrawFacetTest, ShadesOnlyLandInRenderedMode) {
    render::DrawMode = render::RenderedMode;
    terrain::SeaLevel = 50;
    // A level facet whose first corner is its front apex: gray 80.
    constexpr TVertex apex{2500, 2000, 100}, right{2600, 2100, 100}, left{2400, 2100, 100};
    constexpr render::TColorPair gray80{0x02505050, 0x02505050};
    EXPECT_EQ(Draw(apex, right, left, UncutFacet::Draw),
              (std::vector{Expected(gray80, {apex, right, left})}));
    // Water keeps its flat colours.
    terrain::SeaLevel = 200;
    EXPECT_EQ(Draw(apex, right, left, UncutFacet::Draw),
              (std::vector{Expected(render::WaterColors,
                                    {{2500, 2000, 200}, {2600, 2100, 200}, {2400, 2100, 200}})}));
    // A first corner at sea level under two raised ones: the water triangle collapses and the
    // land quadrilateral is the triangle itself, shaded as if whole: gray 223.
    terrain::SeaLevel = 100;
    constexpr TVertex high1{2600, 2100, 400}, high2{2400, 2100, 400};
    constexpr render::TColorPair gray223{0x02DFDFDF, 0x02DFDFDF};
    EXPECT_EQ(Draw(apex, high1, high2, UncutFacet::Skip),
              (std::vector{Expected(render::WaterColors, {apex, apex, apex}),
                           Expected(gray223, {apex, high1, high2, apex})}));
}

TEST_F(DrawFacetTest, PrinterColorsKeepRenderedGrays) {
    render::UsePrinterColors();
    constexpr TVertex dry{100, 50, 200}, wet{0, 0, 0}, dry200{200, 0, 200};
    render::DrawMode = render::FilledMode;
    for (const DrawnShape& s : Draw(dry, wet, dry200, UncutFacet::Skip)) {
        EXPECT_EQ(s.pen, 0x00000000u);
        EXPECT_EQ(s.brush, 0x00FFFFFFu);
    }
    render::DrawMode = render::RenderedMode;
    const auto shapes = Draw(dry, wet, dry200, UncutFacet::Skip);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].brush, 0x00FFFFFFu);
    EXPECT_EQ(shapes[1].pen & 0xFF000000u, render::PaletteRelative);
}

}  // namespace

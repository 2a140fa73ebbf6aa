#include "render/walls.h"

#include <gtest/gtest.h>

#include "render/colors.h"
#include "render/settings.h"
#include "terrain/settings.h"
#include "tests/render/render_fixture.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using render_test::DrawnShape;
using render_test::Expected;
using terrain::TVertex;

class DrawWallsTest : public testing::Test {
protected:
    void SetUp() override {
        terrain::SeaLevel = 100;
        render::OutputWidth = 640;
        render::OutputHeight = 400;
        render::UseScreenColors();
    }

    // Walls of a one-ply grid: one segment from C to A, one from B to A.
    std::vector<DrawnShape> Walls(const TVertex& a, const TVertex& b, const TVertex& c) {
        render_test::FillGrid(1, [&](const terrain::TVertexAddr& addr) {
            return addr == terrain::CornerA ? a : addr == terrain::CornerB ? b : c;
        });
        test_support::RecordingCanvas canvas;
        render::DrawWalls(canvas);
        return render_test::DrawnShapes(canvas);
    }

    test_support::TerrainStateGuard terrainGuard_;
    test_support::RenderStateGuard renderGuard_;
};

TEST_F(DrawWallsTest, DrawsTheFourCasesOfASegment) {
    // Hand-worked crossings at sea level 100 as in the facet tests.
    constexpr TVertex dryA{100, 50, 200}, wetA{100, 50, 0}, seaA{100, 50, 100};
    constexpr TVertex dryC{0, 0, 200}, wetC{0, 0, 0}, seaC{0, 0, 100};
    constexpr TVertex dryB{200, 0, 200}, wetB{200, 0, 0}, seaB{200, 0, 100};
    constexpr TVertex midCA{50, 25, 100}, midBA{150, 25, 100};
    for (const std::uint8_t mode :
         {render::OutlinedMode, render::FilledMode, render::RenderedMode}) {
        render::DrawMode = mode;
        const auto wall = render::WallColors;
        const struct {
            const char* name;
            TVertex a, b, c;
            std::vector<DrawnShape> shapes;
        } cases[] = {
            // Both ends dry: a quadrilateral down to the sea; C's edge first, B's drawn over it.
            {"all dry",
             dryA,
             dryB,
             dryC,
             {Expected(wall, {dryC, dryA, seaA, seaC}), Expected(wall, {dryB, dryA, seaA, seaB})}},
            // Wet start, dry end: a triangle from the crossing, drawn as four points.
            {"A dry",
             dryA,
             wetB,
             wetC,
             {Expected(wall, {midCA, dryA, seaA, midCA}),
              Expected(wall, {midBA, dryA, seaA, midBA})}},
            // Dry start, wet end. The back edge from B to C, dry all along, never gets a wall.
            {"A wet",
             wetA,
             dryB,
             dryC,
             {Expected(wall, {dryC, midCA, midCA, seaC}),
              Expected(wall, {dryB, midBA, midBA, seaB})}},
            // Both wet: nothing.
            {"all wet", wetA, wetB, wetC, {}},
            // A vertex at sea level is wet, and the crossing is that vertex.
            {"A at sea level", seaA, wetB, dryC, {Expected(wall, {dryC, seaA, seaA, seaC})}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << int{mode});
            EXPECT_EQ(Walls(c.a, c.b, c.c), c.shapes);
        }
    }
}

TEST_F(DrawWallsTest, WalksEachEdgeFromTheBackToCornerA) {
    // Two plys: the C edge passes (1,1,0), the B edge (0,1,1); every vertex is dry.
    render::DrawMode = render::FilledMode;
    render::OutputWidth = render_test::LabelledOutput;
    render::OutputHeight = render_test::LabelledOutput;
    render_test::FillGrid(2, render_test::Labelled);
    test_support::RecordingCanvas canvas;
    render::DrawWalls(canvas);
    std::vector<std::pair<terrain::TVertexAddr, terrain::TVertexAddr>> tops;
    for (const auto& shape : canvas.Shapes()) {
        tops.emplace_back(render_test::AddressOf(shape[0]), render_test::AddressOf(shape[1]));
    }
    using terrain::MakeAddr;
    EXPECT_EQ(tops, (std::vector<std::pair<terrain::TVertexAddr, terrain::TVertexAddr>>{
                        {MakeAddr(2, 0, 0), MakeAddr(1, 1, 0)},
                        {MakeAddr(1, 1, 0), MakeAddr(0, 2, 0)},
                        {MakeAddr(0, 0, 2), MakeAddr(0, 1, 1)},
                        {MakeAddr(0, 1, 1), MakeAddr(0, 2, 0)},
                    }));
}

}  // namespace

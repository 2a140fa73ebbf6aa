#include "render/colors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "render/pass.h"
#include "render/progress.h"
#include "render/settings.h"
#include "terrain/settings.h"
#include "tests/render/render_fixture.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace {

// The colours by the names a viewer gives them; red is the low byte.
constexpr render::TColor Lime = 0x0000FF00, Green = 0x00008000;
constexpr render::TColor Blue = 0x00FF0000, Navy = 0x00800000;
constexpr render::TColor Gray = 0x00808080, Silver = 0x00C0C0C0;
constexpr render::TColor Black = 0x00000000, White = 0x00FFFFFF;
// In place of the brush of an outline, which has none; no colour value has this high byte.
constexpr render::TColor NoBrush = 0x01000000;

struct Drawn {
    render::TColor pen, brush;
    friend bool operator==(const Drawn&, const Drawn&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Drawn& d) {
        return out << std::hex << "pen " << d.pen << " brush " << d.brush << std::dec;
    }
};

// One filled facet whose front corner lies under the sea: a water triangle, the land beyond it,
// then a wall under each front edge from its crossing to its dry back corner.
std::vector<Drawn> DrawnColors() {
    terrain::SeaLevel = 100;
    render_test::FillGrid(1, [](const terrain::TVertexAddr& a) {
        if (a == terrain::CornerA) return terrain::MakeVertex(2500, 500, 0);
        if (a == terrain::CornerB) return terrain::MakeVertex(4500, 4500, 300);
        return terrain::MakeVertex(500, 4500, 300);
    });
    render::DrawMode = render::FilledMode;
    test_support::RecordingCanvas canvas;
    render::NoProgress progress;
    render::DrawScene(canvas, progress, 400, 640);
    std::vector<Drawn> drawn;
    for (const render_test::DrawnShape& shape : render_test::DrawnShapes(canvas)) {
        drawn.push_back({shape.pen, shape.brush.value_or(NoBrush)});
    }
    return drawn;
}

TEST(ColorSets, EachPartDrawsInItsPairOfTheSetInForce) {
    struct Case {
        const char* sets;
        std::vector<void (*)()> selected;  // in this order
        std::vector<Drawn> drawn;
    };
    const std::vector<Drawn> screen{{Blue, Navy}, {Lime, Green}, {Gray, Silver}, {Gray, Silver}};
    const Case cases[] = {
        // Blue on navy water, lime on green land, gray on silver walls.
        {"screen", {render::UseScreenColors}, screen},
        // Every part black on white, for paper.
        {"printer",
         {render::UsePrinterColors},
         {{Black, White}, {Black, White}, {Black, White}, {Black, White}}},
        // The screen set after a print replaces all three pairs of the printer's.
        {"printer, then screen", {render::UsePrinterColors, render::UseScreenColors}, screen},
    };
    const test_support::TerrainStateGuard terrainGuard;
    const test_support::RenderStateGuard renderGuard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets);
        for (void (*select)() : c.selected) select();
        EXPECT_EQ(DrawnColors(), c.drawn);
    }
}

}  // namespace

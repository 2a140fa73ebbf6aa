// Landscape files are read without checking their heights or positions, so a file from
// anywhere can hold any 16-bit values. These fixtures, named for their fault, are written as
// real files, loaded, and drawn at every mode, at low and high sea levels and at depths above,
// at and below the file's; a pass must finish without a crash, and every shape must be a
// triangle or a quadrilateral. Run under the sanitizers (VARNELLO_SANITIZE) this also shows that
// no arithmetic overflows and nothing is read outside the grid.

#include <gtest/gtest.h>

#include <functional>

#include "render/colors.h"
#include "render/pass.h"
#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/settings.h"
#include "tests/support/landscapes.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using terrain::TVertex;

// Counts shapes and checks their sizes without keeping them.
class CheckingCanvas final : public render::Canvas {
public:
    void SetPenColor(render::TColor) override {}
    void SetBrushColor(render::TColor) override {}
    void SetSolidBrush() override {}
    void Polyline(std::span<const render::ScreenPoint> points) override {
        ++shapes;
        EXPECT_TRUE(points.size() == 4 || points.size() == 5);
        EXPECT_EQ(points.front(), points.back());
    }
    void Polygon(std::span<const render::ScreenPoint> points) override {
        ++shapes;
        EXPECT_TRUE(points.size() == 3 || points.size() == 4);
    }
    void FillRect(int, int, int, int) override {}
    std::size_t shapes = 0;
};

std::int16_t Extreme(std::uint32_t bit) { return bit ? std::int16_t{32767} : std::int16_t{-32768}; }

struct Fixture {
    const char* fault;
    std::uint8_t depth;
    std::function<TVertex(std::uint32_t index)> vertex;
};

const Fixture Fixtures[] = {
    {"heights 65535 apart", 8,
     [](std::uint32_t i) {
         return TVertex{2500, 2500, Extreme(i & 1)};
     }},
    {"every coordinate at an extreme", 8,
     [](std::uint32_t i) {
         return TVertex{Extreme(i & 1), Extreme(i & 2), Extreme(i & 4)};
     }},
    {"every vertex unset", 8, [](std::uint32_t) { return terrain::UnsetVertex; }},
    {"all at the highest height", 8,
     [](std::uint32_t i) {
         return TVertex{static_cast<std::int16_t>(i % 97 * 50),
                        static_cast<std::int16_t>(i % 89 * 55), 32767};
     }},
    {"pseudo-random 16-bit values", 8,
     [](std::uint32_t i) {
         std::uint32_t s = i * 2654435761u + 12345u;
         const auto next = [&s] {
             s = s * 1103515245u + 12345u;
             return static_cast<std::int16_t>(s >> 16);
         };
         const std::int16_t x = next(), y = next(), z = next();
         return TVertex{x, y, z};
     }},
    {"a shallow file of extremes drawn deeper", 3,
     [](std::uint32_t i) {
         return TVertex{Extreme(i & 2), Extreme(i & 1), Extreme(~i & 1)};
     }},
};

std::vector<std::uint8_t> FileBytes(const Fixture& f) {
    const std::uint32_t n = 1u << (f.depth - 1);
    const std::uint32_t count = (n + 1) * (n + 2) / 2;
    std::vector<TVertex> records;
    for (std::uint32_t i = 0; i < count; ++i) records.push_back(f.vertex(i));
    return test_support::LandscapeBytes(f.depth, records);
}

TEST(HostileLandscape, NeverBreaksAPass) {
    test_support::TerrainStateGuard terrainGuard;
    test_support::RenderStateGuard renderGuard;
    constexpr std::uint16_t seaLevels[] = {0, 100, 5000};
    constexpr std::uint8_t depths[] = {1, 3, 8};
    const test_support::TempDir dir;
    for (const Fixture& f : Fixtures) {
        SCOPED_TRACE(f.fault);
        const auto path = dir / "hostile.vn";
        test_support::WriteBytes(path, FileBytes(f));
        terrain::FileError error;
        ASSERT_TRUE(terrain::LoadLandscape(path, &error)) << error.reason;
        for (const std::uint8_t mode :
             {render::OutlinedMode, render::FilledMode, render::RenderedMode}) {
            for (const std::uint16_t seaLevel : seaLevels) {
                for (const std::uint8_t plys : depths) {
                    SCOPED_TRACE(testing::Message() << "mode " << int{mode} << " sea level "
                                                    << seaLevel << " plys " << int{plys});
                    render::DrawMode = mode;
                    terrain::SeaLevel = seaLevel;
                    terrain::Plys = plys;
                    CheckingCanvas canvas;
                    render::NoProgress progress;
                    EXPECT_NO_THROW(render::DrawScene(canvas, progress, 32767, 32767));
                    EXPECT_GE(canvas.shapes, std::size_t{mode == render::OutlinedMode ? 0u : 1u});
                }
            }
        }
    }
}

}  // namespace

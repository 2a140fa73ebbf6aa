// The picture's canvas may take any shortcut through Qt that makes a pass faster, but none that
// changes a pixel. Each case draws one pass through the canvas and compares it, pixel by pixel,
// with the plain Qt drawing of the same recorded operations: a fresh one-pixel cosmetic pen and a
// solid brush for every colour, default painter settings.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <span>

#include "render/colors.h"
#include "render/pass.h"
#include "render/qt/painter_canvas.h"
#include "render/qt/picture.h"
#include "render/settings.h"
#include "terrain/settings.h"
#include "tests/support/image_difference.h"
#include "tests/support/landscapes.h"
#include "tests/support/painter_replay.h"
#include "tests/support/qt_assumptions.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace {

enum class Palette : std::uint8_t { WindowGrays, None };

TEST(PicturePixels, PassEqualsThePlainDrawingOfItsOperations) {
    struct Case {
        const char* name;
        std::uint8_t plys;
        std::uint8_t mode;
        std::uint16_t seaLevel;
        void (*useColors)();
        Palette palette;
        std::int16_t width, height;   // of the pass
        int imageWidth, imageHeight;  // of the picture it is drawn on
    };
    constexpr Case cases[] = {
        // Each mode on a landscape with water and walls, at the window's size.
        {"outlined", 6, render::OutlinedMode, 900, render::UseScreenColors, Palette::WindowGrays,
         320, 240, 320, 240},
        {"filled", 6, render::FilledMode, 900, render::UseScreenColors, Palette::WindowGrays, 320,
         240, 320, 240},
        {"rendered", 6, render::RenderedMode, 900, render::UseScreenColors, Palette::WindowGrays,
         320, 240, 320, 240},
        // The deepest grid: every facet smaller, many more colour changes.
        {"8 plys outlined", 8, render::OutlinedMode, 100, render::UseScreenColors,
         Palette::WindowGrays, 640, 480, 640, 480},
        {"8 plys filled", 8, render::FilledMode, 100, render::UseScreenColors, Palette::WindowGrays,
         640, 480, 640, 480},
        {"8 plys rendered", 8, render::RenderedMode, 100, render::UseScreenColors,
         Palette::WindowGrays, 640, 480, 640, 480},
        // Grays taken as they come, as on a device without the window's palette.
        {"rendered without a palette", 7, render::RenderedMode, 400, render::UseScreenColors,
         Palette::None, 400, 300, 400, 300},
        // Black outlines on white fills, as a printed page gets them.
        {"printer colours", 7, render::FilledMode, 400, render::UsePrinterColors, Palette::None,
         400, 300, 400, 300},
        // A pass larger than its picture: shapes run off the edges and are clipped.
        {"clipped at the edges", 7, render::FilledMode, 400, render::UseScreenColors,
         Palette::WindowGrays, 600, 450, 300, 200},
        // A single facet: the fewest operations, nothing clipped.
        {"1 ply", 1, render::FilledMode, 100, render::UseScreenColors, Palette::WindowGrays, 200,
         150, 200, 150},
    };
    const auto grays = render::qt::GrayPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TerrainStateGuard terrainGuard;
        test_support::RenderStateGuard renderGuard;
        terrain::SeaLevel = c.seaLevel;
        test_support::GenerateSeeded(c.plys, 11);
        render::DrawMode = c.mode;
        c.useColors();
        const std::span<const QRgb> palette = c.palette == Palette::WindowGrays
                                                  ? std::span<const QRgb>(grays)
                                                  : std::span<const QRgb>();
        render::NoProgress progress;
        test_support::RecordingCanvas recording;
        render::DrawScene(recording, progress, c.height, c.width);

        QImage picture(c.imageWidth, c.imageHeight, QImage::Format_RGB32);
        picture.fill(QColor(0xEF, 0xEF, 0xEF));
        QImage reference = picture.copy();
        QImage clipped = picture.copy();
        {
            QPainter painter(&picture);
            render::qt::PainterCanvas canvas(painter, palette);
            render::DrawScene(canvas, progress, c.height, c.width);
        }
        {
            // The window and the command line clip raster pictures to themselves, which takes
            // Qt's outlines off the clipping blend; the pixels must not notice.
            QPainter painter(&clipped);
            painter.setClipRect(clipped.rect());
            render::qt::PainterCanvas canvas(painter, palette);
            render::DrawScene(canvas, progress, c.height, c.width);
        }
        {
            // The canvas only turns the colours; the reference painter keeps Qt's defaults.
            QImage scratch(1, 1, QImage::Format_RGB32);
            QPainter scratchPainter(&scratch);
            const test_support::PainterReplay replay(
                recording, render::qt::PainterCanvas(scratchPainter, palette));
            QPainter painter(&reference);
            replay.Play(painter);
        }
        EXPECT_EQ(test_support::FirstDifference(picture, reference), "");
        EXPECT_EQ(test_support::FirstDifference(clipped, reference), "")
            << "clipped to the picture\n"
            << test_support::QtAssumptionTrace(test_support::QtAssumption::OutlineClip);
    }
}

// Entry k of the window's palette is the gray 4k + 3, so a gray g lies between two entries and
// takes the nearer, the darker one when both are two away (g = 4k + 5).
QRgb NearestEntryByHand(int g) {
    if (g <= 3) return qRgb(3, 3, 3);
    const int below = (g - 3) / 4 * 4 + 3;
    const int entry = g - below <= 2 ? below : below + 4;
    return qRgb(entry, entry, entry);
}

TEST(PicturePixels, EveryGrayTakesItsNearestPaletteEntry) {
    const auto grays = render::qt::GrayPalette();
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    const render::qt::PainterCanvas canvas(painter, grays);
    for (int g = 0; g < 256; ++g) {
        SCOPED_TRACE(testing::Message() << "gray " << g);
        const auto level = static_cast<render::TColor>(g);
        EXPECT_EQ(canvas.Rgb(render::PaletteRelative | level << 16 | level << 8 | level),
                  NearestEntryByHand(g));
    }
}

}  // namespace

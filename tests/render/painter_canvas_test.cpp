/*
 * Checks how a QPainter-backed canvas turns colours, rectangles and outlines into pixels, and in
 * which order a whole picture is cleared and drawn. Pixel tests paint into a small image, end the
 * painter and then read the image back; order tests send the same calls to a recording canvas and
 * inspect its list of operations. Colour set, draw mode and output size are state shared by the
 * render functions, so tests that change them hold guard objects meanwhile. A Qt application must
 * exist before the palette is asked for a colour, and a global test environment provides it.
 */
#include "render/qt/painter_canvas.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <set>

#include "render/colors.h"
#include "render/pass.h"
#include "render/projection.h"
#include "render/qt/picture.h"
#include "render/settings.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "tests/support/landscapes.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using render::ScreenPoint;

// The button-face colour comes from the application's palette.
class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
        // static; locals would dangle once SetUp returns.
        static int argc = 1;
        static char name[] = "render_qt_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroys the application while main is still running, not during static destruction.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
// The initializer registers the environment before main can start the tests. GoogleTest takes
// ownership of the object, so it must not be deleted here.
testing::Environment* const Gui = testing::AddGlobalTestEnvironment(new GuiEnvironment);

QImage Blank(int width, int height) {
    // A new QImage holds uninitialized pixels, so the fill is needed before a test can tell
    // untouched pixels from drawn ones.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Entry i is 4 * i + 3 in each channel: entry 0 gives 3, entry 19 gives 79 and entry 63 gives 255.
TEST(GrayPalette, HoldsSixtyFourEvenlySpacedGrays) {
    const auto grays = render::qt::GrayPalette();
    EXPECT_EQ(grays[0], qRgb(3, 3, 3));
    EXPECT_EQ(grays[19], qRgb(79, 79, 79));
    EXPECT_EQ(grays[63], qRgb(255, 255, 255));
}

TEST(PainterCanvas, MatchesPaletteRelativeGraysToThePalette) {
    struct Case {
        const char* name;
        render::TColor color;
        bool palette;
        QRgb expected;
    };
    // The high byte 0x02 asks for the nearest palette entry, while 0x00 gives the colour as it is.
    // Gray 0x50 is 80, which lies between the entries 79 and 83 and so becomes 79. Gray 0x37 is
    // 55, exactly entry 13 (4 * 13 + 3), and must come through unchanged.
    constexpr Case cases[] = {
        {"gray 80 matches entry 19", 0x02505050, true, qRgb(79, 79, 79)},
        {"gray 80 without a palette stays 80", 0x02505050, false, qRgb(80, 80, 80)},
        {"the darkest rendered gray is an entry", 0x02373737, true, qRgb(55, 55, 55)},
        {"the failure white is the last entry", 0x02FFFFFF, true, qRgb(255, 255, 255)},
        {"an explicit colour is never matched", 0x00008000, true, qRgb(0, 128, 0)},
        {"red is the low byte", 0x000000FF, false, qRgb(255, 0, 0)},
        {"blue is the third byte", 0x00800000, false, qRgb(0, 0, 128)},
    };
    const auto grays = render::qt::GrayPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = Blank(4, 4);
        QPainter painter(&image);
        // An empty span stands for no palette. The array behind the other span is declared outside
        // the loop, so it outlives each canvas.
        render::qt::PainterCanvas canvas(
            painter, c.palette ? std::span<const QRgb>(grays) : std::span<const QRgb>());
        canvas.SetBrushColor(c.color);
        canvas.FillRect(0, 0, 4, 4);
        painter.end();
        EXPECT_EQ(image.pixel(2, 2), c.expected);
    }
}

TEST(PainterCanvas, FillsRectanglesWithoutTheirRightAndBottomEdges) {
    QImage image = Blank(6, 6);
    QPainter painter(&image);
    render::qt::PainterCanvas canvas(painter);
    // The pen differs from the brush so that an outline around the rectangle would show as red at
    // (1, 1).
    canvas.SetPenColor(0x000000FF);
    canvas.SetBrushColor(0x00000000);
    // Right and bottom are exclusive: this covers x 1 to 3 and y 1 to 2, so (3, 2) is the last
    // black pixel, and (4, 2) and (3, 3) stay white.
    canvas.FillRect(1, 1, 4, 3);
    canvas.FillRect(5, 5, 5, 6);  // empty: nothing
    painter.end();
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(PainterCanvas, DrawsOnePixelOutlinesWithoutAntialiasing) {
    QImage image = Blank(40, 40);
    QPainter painter(&image);
    render::qt::PainterCanvas canvas(painter);
    canvas.SetPenColor(0x000000FF);
    canvas.SetBrushColor(0x00008000);
    // Slanted edges are where antialiasing would mix colours; horizontal or vertical ones might
    // not reveal it.
    constexpr ScreenPoint slanted[] = {{3, 2}, {37, 11}, {9, 35}};
    canvas.Polygon(slanted);
    constexpr ScreenPoint line[] = {{2, 38}, {30, 38}};
    canvas.Polyline(line);
    painter.end();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    // White, the red outline and the green fill, and no blend of them.
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 128, 0)}));
    // The line lies below the polygon, whose lowest corner is at y 35, so the rows on either side
    // of it show its thickness alone.
    EXPECT_EQ(image.pixel(15, 38), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 37), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(15, 39), qRgb(255, 255, 255));
}

TEST(ClearToBackground, FillsTheGivenSizeInTheColourOfTheColourSet) {
    const QColor button = QGuiApplication::palette().color(QPalette::Button);
    // A TColor holds red in its low byte, then green, then blue, the reverse of QRgb's order, so
    // the channels are packed one by one.
    const render::TColor face = static_cast<render::TColor>(button.red()) |
                                static_cast<render::TColor>(button.green()) << 8 |
                                static_cast<render::TColor>(button.blue()) << 16;
    EXPECT_EQ(render::qt::ButtonFaceColor(), face);

    struct Case {
        const char* name;
        void (*useColors)();
        render::TColor background;
        QRgb pixel;
    };
    const Case cases[] = {
        // The window's picture: the button face of the application's palette.
        {"screen colours", render::UseScreenColors, face, button.rgb()},
        // As on the printed page: black outlines and white fills on white paper.
        {"printer colours", render::UsePrinterColors, 0x00FFFFFF, qRgb(255, 255, 255)},
    };
    test_support::RenderStateGuard renderGuard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.useColors();
        EXPECT_EQ(render::qt::BackgroundColor(), c.background);

        test_support::RecordingCanvas recording;
        render::qt::ClearToBackground(recording, {30, 20});
        using Kind = test_support::CanvasOp::Kind;
        // Clearing is pen, brush, solid brush, rectangle, and last the pen set to black. The
        // assertion stops the test before the indexing below could run past a shorter list.
        ASSERT_EQ(recording.ops.size(), 5u);
        EXPECT_EQ(recording.ops[0].kind, Kind::Pen);
        EXPECT_EQ(recording.ops[0].color, c.background);
        EXPECT_EQ(recording.ops[1].kind, Kind::Brush);
        EXPECT_EQ(recording.ops[1].color, c.background);
        EXPECT_EQ(recording.ops[2].kind, Kind::SolidBrush);
        EXPECT_EQ(recording.ops[3].points, (std::vector<ScreenPoint>{{0, 0}, {30, 20}}));
        EXPECT_EQ(recording.ops[4].kind, Kind::Pen);
        EXPECT_EQ(recording.ops[4].color, 0u);

        // The image is larger than the cleared size and starts red, so (29, 19), the last pixel
        // inside, and (30, 19), the first outside, pin the edge.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        render::qt::PainterCanvas canvas(painter);
        render::qt::ClearToBackground(canvas, {30, 20});
        painter.end();
        EXPECT_EQ(image.pixel(29, 19), c.pixel);
        EXPECT_EQ(image.pixel(30, 19), qRgb(255, 0, 0));
    }
}

// The window's pass clears more than its picture and lets events in between the clear and the
// scene; the output size of the picture holds only from the scene on.
TEST(DrawPicture, ClearsThenRunsWhatComesBetweenThenDrawsTheScene) {
    test_support::TerrainStateGuard terrainGuard;
    test_support::RenderStateGuard renderGuard;
    test_support::GenerateSeeded(3, 5);
    render::UseScreenColors();
    test_support::RecordingCanvas scene;
    render::NoProgress progress;
    // The reference recording of the scene alone. DrawScene takes the height first, so this is the
    // same 300 by 200 picture that DrawPicture is given below as width and height.
    render::DrawScene(scene, progress, 200, 300);
    // What a print pass leaves behind.
    render::OutputWidth = 900;
    render::OutputHeight = 700;

    test_support::RecordingCanvas recording;
    std::size_t opsBetween = 0;
    std::int16_t widthBetween = 0;
    // The first size is the picture's, the second the area to clear. The callback notes how much
    // is recorded and which output width holds at the moment it runs.
    render::qt::DrawPicture(recording, progress, {300, 200}, {900, 700}, [&] {
        opsBetween = recording.ops.size();
        widthBetween = render::OutputWidth;
    });
    using Kind = test_support::CanvasOp::Kind;
    ASSERT_EQ(opsBetween, 5u);
    EXPECT_EQ(recording.ops[3].kind, Kind::FillRect);
    EXPECT_EQ(recording.ops[3].points, (std::vector<ScreenPoint>{{0, 0}, {900, 700}}));
    // Still the width left from before: setting the output size ahead of the callback would give
    // 300 here.
    EXPECT_EQ(widthBetween, 900);
    EXPECT_EQ(render::OutputWidth, 300);
    EXPECT_EQ(render::OutputHeight, 200);
    ASSERT_EQ(recording.ops.size(), opsBetween + scene.ops.size());
    EXPECT_EQ(recording.Shapes(), scene.Shapes());

    // A picture of its own clears just its size.
    test_support::RecordingCanvas own;
    render::qt::DrawPicture(own, progress, {300, 200});
    EXPECT_EQ(own.ops[3].points, (std::vector<ScreenPoint>{{0, 0}, {300, 200}}));
    EXPECT_EQ(own.Shapes(), scene.Shapes());
}

TEST(PainterCanvas, DrawsARenderedLandscapeInPaletteGraysOnly) {
    test_support::TerrainStateGuard terrainGuard;
    test_support::RenderStateGuard renderGuard;
    test_support::GenerateSeeded(5, 7);
    render::DrawMode = render::RenderedMode;
    render::UseScreenColors();
    const auto grays = render::qt::GrayPalette();
    // Nothing clears the picture in this test, so the white of the blank image is the background
    // that the check below allows.
    QImage image = Blank(320, 240);
    QPainter painter(&image);
    render::qt::PainterCanvas canvas(painter, grays);
    render::NoProgress progress;
    render::DrawScene(canvas, progress, 240, 320);
    painter.end();
    // Every pixel is the background, a palette gray, or a water or wall colour.
    const std::set<QRgb> flat = {qRgb(255, 255, 255), qRgb(0, 0, 255), qRgb(0, 0, 128),
                                 qRgb(128, 128, 128), qRgb(192, 192, 192)};
    const std::set<QRgb> palette(grays.begin(), grays.end());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A fatal assertion ends the test at the first stray pixel, where a non-fatal one
            // could report up to 76800 of them.
            ASSERT_TRUE(flat.contains(p) || palette.contains(p)) << x << "," << y;
        }
    }
}

}  // namespace

/*
 * Checks the picture that ui::DrawAboutPicture returns and the dialog built around it. The picture
 * tests look at its colours, then at two sides of isolation: drawing must leave the module state
 * as it found it, and must give the same image whatever that state was. DisturbModuleState
 * supplies the unusual state for both. The dialog tests share a fixture that passes a freshly
 * drawn picture to TAboutBox, then check layout, stacking and text, leaving the show and OK
 * behaviour to the shared help window checks.
 */
#include "ui/about_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <set>

#include "render/colors.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/qt/picture.h"
#include "render/settings.h"
#include "render/state.h"
#include "terrain/settings.h"
#include "terrain/state.h"
#include "tests/support/landscapes.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"
#include "tests/ui/help_window_checks.h"
#include "ui/window_settings.h"

namespace {

using ui::TAboutBox;

constexpr QRgb Lime = 0xFF00FF00, Green = 0xFF008000;   // land: outline, fill
constexpr QRgb Blue = 0xFF0000FF, Navy = 0xFF000080;    // water
constexpr QRgb Gray = 0xFF808080, Silver = 0xFFC0C0C0;  // walls

// A TColor keeps red in its lowest byte, while a QRgb keeps blue there, so the bytes are taken
// apart and reassembled: 0x00C0D0E0 becomes 0xFFE0D0C0. qRgb also sets the alpha to 0xFF, as in
// the constants above.
QRgb ButtonFace() {
    const render::TColor face = render::qt::ButtonFaceColor();
    return qRgb(static_cast<int>(face & 0xFF), static_cast<int>((face >> 8) & 0xFF),
                static_cast<int>((face >> 16) & 0xFF));
}

// Reads all pixels, so a single stray one adds its colour to the set. An image without pixels
// gives an empty set.
std::set<QRgb> ColoursOf(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    return colours;
}

// A state as unlike the about picture's as it gets: another depth and sea level, rendered mode
// with the printer's colours, the output size of a printer page, a redraw asked for.
void DisturbModuleState() {
    test_support::GenerateSeeded(8, 4242);
    terrain::SeaLevel = 3777;
    render::DrawMode = render::RenderedMode;
    ui::DrawSpeed = 0;
    render::UsePrinterColors();
    render::OutputWidth = 4961;
    render::OutputHeight = 7016;
    render::AbortRequested = true;
}

TEST(AboutPicture, IsAFilledLandscapeOnTheButtonFace) {
    const test_support::TerrainStateGuard terrainGuard;
    const test_support::RenderStateGuard renderGuard;
    // In this format pixel() reports alpha as 0xFF, which the comparison with the opaque constants
    // needs.
    const QImage picture = ui::DrawAboutPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(514, 247));
    // Filled mode paints with its three colour pairs and nothing else on the cleared picture.
    const std::set<QRgb> expected{ButtonFace(), Lime, Green, Blue, Navy, Gray, Silver};
    // Equality works both ways: a blended edge colour fails, and so does a landscape that lacks
    // water, land or walls.
    EXPECT_EQ(ColoursOf(picture), expected);
    EXPECT_EQ(picture.pixel(0, 0), ButtonFace());
}

TEST(AboutPicture, LeavesEveryModuleVariableAsItWas) {
    const test_support::TerrainStateGuard terrainGuard;
    const test_support::RenderStateGuard renderGuard;
    const ui::WindowSettingsGuard windowGuard;
    // Must come before the snapshots: against a state that already matched the picture's own
    // settings, a drawing that forgot to restore them would go unnoticed.
    DisturbModuleState();
    const terrain::TerrainState terrainBefore = terrain::TerrainState::Current();
    const render::RenderState renderBefore = render::RenderState::Current();
    const ui::WindowSettings windowBefore = ui::WindowSettings::Current();
    ui::DrawAboutPicture();
    test_support::ExpectUnchanged(terrainBefore);
    test_support::ExpectUnchanged(renderBefore);
    test_support::ExpectUnchanged(windowBefore);
}

TEST(AboutPicture, DoesNotDependOnTheStateItFinds) {
    const test_support::TerrainStateGuard terrainGuard;
    const test_support::RenderStateGuard renderGuard;
    const ui::WindowSettingsGuard windowGuard;
    const QImage first = ui::DrawAboutPicture();
    DisturbModuleState();
    // QImage compares size and pixels here, not identity, so two separate drawings can be equal.
    EXPECT_EQ(ui::DrawAboutPicture(), first);
}

// GoogleTest builds a new fixture object for each test, so no test sees a box that another has
// shown or hidden.
class AboutBoxTest : public testing::Test {
protected:
    test_support::TerrainStateGuard terrainGuard_;
    test_support::RenderStateGuard renderGuard_;
    // Declared after the guards, so the picture is drawn while they already exist, and the box is
    // destroyed before them.
    TAboutBox about_{ui::DrawAboutPicture()};
};

TEST_F(AboutBoxTest, ControlsSitWhereTheBoxWasDesigned) {
    struct Case {
        const char* name;
        QRect geometry;
    };
    // Rectangles are x, y, width, height within the client area. The button's right edge lines up
    // with the picture's: 486 + 89 = 61 + 514 = 575.
    const Case cases[] = {
        {"Image2", {61, 13, 514, 247}},        // sized to the picture
        {"ProgName", {120, 12, 325, 35}},      // over the picture's top
        {"Copyright", {12, 172, 185, 41}},     // across its left edge
        {"Commissioned", {12, 228, 285, 97}},  // across its bottom left corner
        {"BitBtn1", {486, 296, 89, 33}},
    };
    EXPECT_EQ(about_.windowTitle(), "About Varnello");
    EXPECT_EQ(about_.pos(), QPoint(455, 340));
    // A fixed dialog frame: the client area cannot change size, and there is no minimise or
    // maximise box beside the system menu.
    EXPECT_EQ(about_.minimumSize(), QSize(622, 341));
    EXPECT_EQ(about_.maximumSize(), QSize(622, 341));
    const Qt::WindowFlags flags = about_.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(about_.font().pixelSize(), 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* control = about_.findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        // findChild also searches deeper levels, and a geometry is relative to the parent, so the
        // parent has to be the box itself.
        EXPECT_EQ(control->parentWidget(), &about_);
        help_tests::ExpectPlacedAsDesigned(*control, c.geometry);
    }
    help_tests::ExpectEveryLabelShowsItsWholeText(about_);
}

TEST_F(AboutBoxTest, LabelsLieTransparentlyOverThePicture) {
    // Qt's raise() and lower() reorder this list, so for sibling widgets a position in it is the
    // stacking order, not merely the order of creation.
    const QObjectList& stack = about_.children();
    const auto* image = about_.findChild<QLabel*>("Image2");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixmap().size(), QSize(514, 247));
    for (const char* name : {"ProgName", "Copyright", "Commissioned"}) {
        SCOPED_TRACE(name);
        const auto* label = about_.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr);
        // With auto-fill on, the label would first paint its own background and cover the picture
        // behind the text.
        EXPECT_FALSE(label->autoFillBackground());
        // Later siblings paint over earlier ones.
        EXPECT_GT(stack.indexOf(label), stack.indexOf(image));
        EXPECT_FALSE(label->text().isEmpty());
    }
    const auto* progName = about_.findChild<QLabel*>("ProgName");
    EXPECT_EQ(progName->text(), "Varnello 3.0");
    EXPECT_EQ(progName->font().pixelSize(), 30);
    // The licence and the copyright holders fit the designed label, which is not widened.
    const auto* copyright = about_.findChild<QLabel*>("Copyright");
    EXPECT_EQ(copyright->text(), "MIT licence, \u00A9 2026\nthe Varnello developers");
    EXPECT_EQ(copyright->width(), 185);
    EXPECT_TRUE(about_.findChild<QLabel*>("Commissioned")->wordWrap());
}

TEST_F(AboutBoxTest, ShowingTwiceLeavesOneWindowInFront) {
    help_tests::ExpectShowingTwiceLeavesOneWindowInFront(about_);
}

TEST_F(AboutBoxTest, OkHidesTheBoxAndLeavesTheProgramAlone) {
    // A fixed depth and seed give the same landscape on each run.
    test_support::GenerateSeeded(4, 23);
    help_tests::ExpectOkHidesAndLeavesTheProgramAlone(about_);
}

}  // namespace

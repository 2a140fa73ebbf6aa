/*
 * Checks the keyboard help window: the places of its controls, its texts, its tab order, and how
 * it shows and closes. Each test builds its own TKeyboardHelp, and the first three find controls
 * by object name, so renaming a control breaks them. Those three read a window that is never
 * shown; the last two pass theirs to the shared help_tests checks, which show and hide it.
 */
#include "ui/keyboard_help.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "tests/support/landscapes.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"
#include "tests/ui/help_window_checks.h"

namespace {

using ui::TKeyboardHelp;

TEST(KeyboardHelp, ControlsSitWhereTheWindowWasDesigned) {
    struct Case {
        const char* name;
        const char* parent;
        // Relative to the parent: Label1 at 64, 9 in Panel1 at 20, 16 lies at 84, 25 in the
        // window.
        QRect geometry;
    };
    const Case cases[] = {
        {"BitBtn1", "KeyboardHelp", {319, 248, 89, 33}},  // OK, bottom right
        {"Panel1", "KeyboardHelp", {20, 16, 388, 41}},    // the space key
        {"Panel2", "KeyboardHelp", {20, 72, 388, 73}},    // the depth keys
        {"Panel3", "KeyboardHelp", {20, 164, 388, 69}},   // the mode keys
        {"Label1", "Panel1", {64, 9, 260, 19}},          {"Label2", "Panel2", {4, 5, 380, 63}},
        {"Label3", "Panel3", {108, 6, 171, 57}},
    };
    // Not shown, so the constructor alone must have put everything in place.
    const TKeyboardHelp help;
    EXPECT_EQ(help.windowTitle(), "Keyboard Commands");
    // Placed by its frame; the client area is the designed outer 435 x 332 less a frame of 4 on
    // every side and a caption of 20.
    EXPECT_EQ(help.pos(), QPoint(590, 431));
    // 435 - 2 * 4 = 427 wide and 332 - 20 - 2 * 4 = 304 high.
    EXPECT_EQ(help.size(), QSize(427, 304));
    EXPECT_EQ(help.font().pixelSize(), 17);
    // An ordinary window that the user may resize.
    EXPECT_NE(help.minimumSize(), help.maximumSize());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* control = help.findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        // findChild searches all levels, so finding a control does not yet tell which panel holds
        // it.
        EXPECT_EQ(control->parentWidget()->objectName(), c.parent);
        help_tests::ExpectPlacedAsDesigned(*control, c.geometry);
    }
    help_tests::ExpectEveryLabelShowsItsWholeText(help);
}

TEST(KeyboardHelp, TextsNameEveryKeyTheMainWindowHandles) {
    struct Case {
        const char* label;
        const char* key;  // how the text names one of the keys
        Qt::Alignment alignment;
    };
    constexpr Case cases[] = {
        {"Label1", "SPACE generates a new landscape", Qt::AlignHCenter},  // regenerates
        {"Label2", "1 through 8 sets the number of plys", Qt::AlignHCenter},
        {"Label2", "+ and - raises or lowers it", Qt::AlignHCenter},
        {"Label2", "generated if the new plys are not equal", Qt::AlignHCenter},  // only on change
        {"Label3", "O sets Outline mode.", Qt::AlignLeft},
        {"Label3", "F sets filled mode.", Qt::AlignLeft},
        {"Label3", "R sets Rendered mode.", Qt::AlignLeft},
    };
    const TKeyboardHelp help;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto* label = help.findChild<QLabel*>(c.label);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains(c.key));
        // A label's alignment also holds vertical bits; the mask drops them before comparing.
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.alignment);
    }
    // The loop's ASSERT_NE has already ended the test if Label2 or Label3 is missing, so the
    // pointers are used directly from here.
    EXPECT_EQ(help.findChild<QLabel*>("Label2")->text(),
              "1 through 8 sets the number of plys; + and - raises or lowers it. A new landscape "
              "will be generated if the new plys are not equal to the old plys.");
    EXPECT_TRUE(help.findChild<QLabel*>("Label2")->wordWrap());
    // Three lines, one per mode key.
    EXPECT_EQ(help.findChild<QLabel*>("Label3")->text(),
              "O sets Outline mode.\nF sets filled mode.\nR sets Rendered mode.");
}

TEST(KeyboardHelp, TabRunsFromOkThroughThePanels) {
    const TKeyboardHelp help;
    const char* const order[] = {"BitBtn1", "Panel1", "Panel2", "Panel3"};
    // Four names make three pairs, so what follows Panel3 is left open. The focus chain also holds
    // widgets that take no focus, so a label between two panels would fail.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(help.findChild<QWidget*>(order[i])->nextInFocusChain(),
                  help.findChild<QWidget*>(order[i + 1]));
    }
}

TEST(KeyboardHelp, ShowingTwiceLeavesOneWindowInFront) {
    TKeyboardHelp help;
    help_tests::ExpectShowingTwiceLeavesOneWindowInFront(help);
}

TEST(KeyboardHelp, OkHidesTheWindowAndLeavesTheProgramAlone) {
    // The guards are made before the landscape changes and, as locals go in reverse order,
    // destroyed after the window.
    const test_support::TerrainStateGuard terrainGuard;
    const test_support::RenderStateGuard renderGuard;
    test_support::GenerateSeeded(3, 11);
    TKeyboardHelp help;
    // The check copies the state once the window is showing, so only changes made by the click
    // count.
    help_tests::ExpectOkHidesAndLeavesTheProgramAlone(help);
}

}  // namespace

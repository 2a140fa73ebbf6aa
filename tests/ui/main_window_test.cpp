#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "render/settings.h"
#include "terrain/grid.h"
#include "tests/ui/window_fixture.h"
#include "ui/command_line.h"

namespace {

using ui_test::WindowTest;

TEST(CommandLinePlys, TakesAWholeFirstArgumentFromOneToEight) {
    struct Case {
        QStringList arguments;  // after the program's name
        std::int16_t plys;
    };
    const Case cases[] = {
        {{}, 7},                 // no argument: the default depth
        {{"1"}, 1},              // the lowest depth
        {{"8"}, 8},              // the highest
        {{"9"}, 7},              // above the range
        {{"0"}, 7},              // below it
        {{"-3"}, 7},             // negative
        {{"abc"}, 7},            // not a number
        {{"7x"}, 7},             // a number followed by more: not converted as a whole
        {{"4", "abc"}, 4},       // a second argument is ignored
        {{"abc", "4"}, 7},       // also when only it would convert
        {{"--", "4"}, 4},        // a leading -- ends the options; the depth follows it
        {{"--", "--", "4"}, 7},  // only the first -- does: the second is the argument
        {{"hills.vn"}, 7},       // a landscape file: its own depth comes when it opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(ui::CommandLinePlys(QStringList{"varnello"} + c.arguments), c.plys);
    }
}

TEST(PlyCaption, AddsThePluralAboveOnePly) {
    EXPECT_EQ(ui::PlyCaption(1), "1 ply");
    EXPECT_EQ(ui::PlyCaption(2), "2 plys");
    EXPECT_EQ(ui::PlyCaption(8), "8 plys");
}

TEST_F(WindowTest, StartsWithTheCommandLineDepthInOutlinedMode) {
    EXPECT_EQ(window.windowTitle(), "Varnello 3.0");
    EXPECT_EQ(window.objectName(), "Varnello");
    // Placed by its frame; the client area is the designed outer 640 x 480 less a frame of 4 on
    // every side and a caption of 20.
    EXPECT_EQ(window.pos(), QPoint(338, 176));
    EXPECT_EQ(window.size(), QSize(632, 452));
    EXPECT_EQ(terrain::Plys, 7);
    EXPECT_EQ(terrain::GridSize, 64);
    EXPECT_EQ(Pressed("PlyGroup"), "Ply7");
    EXPECT_EQ(Text("PlyPnl"), "7 plys");
    EXPECT_EQ(Pressed("ModeGroup"), "OutlineBtn");
    EXPECT_EQ(Text("ModePnl"), "Outline Mode");
    // The first picture is drawn and fills the picture control.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    EXPECT_EQ(window.Picture().size(), PictureSize());
    EXPECT_FALSE(Find(QStringLiteral("DrawProgress"))->isVisible());
    EXPECT_EQ(Text("DebugPnl"), "");
}

TEST(MainWindow, StartsAtTheDepthOnTheCommandLine) {
    test_support::TerrainStateGuard guard;
    ui::TVarnello window(ui_test::Dialogs(), {"varnello", "1"});
    EXPECT_EQ(terrain::Plys, 1);
    EXPECT_EQ(window.findChild<QLabel*>("PlyPnl")->text(), "1 ply");
    EXPECT_TRUE(window.findChild<QToolButton*>("Ply1")->isChecked());
}

TEST_F(WindowTest, PaletteHoldsSixtyFourGrays) {
    const std::span<const QRgb> palette = window.Palette();
    ASSERT_EQ(palette.size(), 64u);
    EXPECT_EQ(palette[0], qRgb(3, 3, 3));
    EXPECT_EQ(palette[31], qRgb(127, 127, 127));
    EXPECT_EQ(palette[63], qRgb(255, 255, 255));
}

TEST_F(WindowTest, ToolBarButtonsSitWhereDesignedWithTheirHintsGroupsAndTags) {
    struct Case {
        const char* name;
        int left;
        const char* text;  // caption of a group button
        const char* hint;
        const char* group;  // nullptr for a command button
        int tag;
    };
    const Case cases[] = {
        {"SpeedButton1", 10, "", "New Landscape", nullptr, 0},
        {"SpeedButton2", 39, "", "Load landscape", nullptr, 0},
        {"SpeedButton3", 69, "", "Save  landscape", nullptr, 0},  // two spaces, as designed
        {"SpeedButton4", 98, "", "Print  landscape", nullptr, 0},
        {"SpeedButton5", 133, "", "Copy landscape to clipboard", nullptr, 0},
        {"Ply1", 168, "1", "", "PlyGroup", 1},
        {"Ply5", 280, "5", "", "PlyGroup", 5},
        {"Ply8", 364, "8", "", "PlyGroup", 8},
        {"OutlineBtn", 400, "O", "Outline mode", "ModeGroup", 0},
        {"FillBtn", 428, "F", "Filled mode", "ModeGroup", 1},
        {"RenderBtn", 456, "R", "Rendered Mode", "ModeGroup", 2},
        {"SpeedButton6", 491, "", "About Varnello", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = Find<QToolButton>(QLatin1String(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget()->objectName(), "SpeedBar");
        EXPECT_EQ(button->geometry(), QRect(c.left, 5, 31, 31));
        EXPECT_EQ(button->text(), c.text);
        EXPECT_EQ(button->toolTip(), c.hint);
        // No button takes the keyboard focus, so typed keys reach the window.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        if (c.group) {
            EXPECT_TRUE(button->isCheckable());
            EXPECT_TRUE(button->font().bold());
            EXPECT_EQ(Find<QButtonGroup>(QLatin1String(c.group))->id(button), c.tag);
        } else {
            EXPECT_FALSE(button->icon().isNull());
        }
    }
    EXPECT_TRUE(Find<QButtonGroup>("PlyGroup")->exclusive());
    EXPECT_TRUE(Find<QButtonGroup>("ModeGroup")->exclusive());
    EXPECT_EQ(Find("SpeedBar")->height(), 41);
}

TEST_F(WindowTest, StatusBarFieldsSitWhereDesigned) {
    struct Case {
        const char* name;
        const char* parent;
        QRect geometry;
    };
    const Case cases[] = {
        {"PlyPnl", "StatusPnl", {8, 8, 73, 25}},
        {"ModePnl", "StatusPnl", {92, 8, 125, 25}},
        {"GaugePnl", "StatusPnl", {228, 8, 125, 25}},
        {"DrawProgress", "GaugePnl", {1, 1, 123, 23}},  // fills its panel
        {"SeaLevelLbl", "SealevelPnl", {1, 8, 33, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = Find(QLatin1String(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), c.parent);
        EXPECT_EQ(control->geometry(), c.geometry);
    }
    for (const char* field : {"PlyPnl", "ModePnl", "GaugePnl", "DebugPnl"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(Find<QFrame>(QLatin1String(field))->frameShadow(), QFrame::Sunken);
    }
    auto* gauge = Find<QProgressBar>("DrawProgress");
    EXPECT_EQ(gauge->minimum(), 0);
    EXPECT_EQ(gauge->maximum(), 100);
    EXPECT_FALSE(gauge->isTextVisible());
    EXPECT_EQ(Find("StatusPnl")->height(), 41);
    EXPECT_EQ(Find("SealevelPnl")->width(), 44);
    EXPECT_EQ(Text("SeaLevelLbl"), "Sea Lvl");
}

TEST_F(WindowTest, ResizedWindowKeepsItsPanelsInPlace) {
    window.resize(700, 500);
    QCoreApplication::processEvents();
    // The status text reaches to 8 pixels before the end of the status bar.
    const QWidget* debugPnl = Find("DebugPnl");
    EXPECT_EQ(debugPnl->x(), 364);
    EXPECT_EQ(debugPnl->x() + debugPnl->width(), Find("StatusPnl")->width() - 8);
    // The slider fills the sea-level panel below the label, with the label's top margin left
    // free at the bottom.
    const QWidget* slider = Find("SeaLevelSldr");
    EXPECT_EQ(slider->geometry().topLeft(), QPoint(12, 56));
    EXPECT_EQ(slider->width(), 22);
    EXPECT_EQ(slider->y() + slider->height(), Find("SealevelPnl")->height() - 8);
}

TEST_F(WindowTest, SeaLevelSliderRunsFromTheTopAtFiveThousandToTheBottomAtZero) {
    auto* slider = Find<QScrollBar>("SeaLevelSldr");
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    EXPECT_EQ(slider->minimum(), -5000);
    EXPECT_EQ(slider->maximum(), 0);
    EXPECT_EQ(slider->value(), -100);
    EXPECT_EQ(slider->singleStep(), 10);
    EXPECT_EQ(slider->pageStep(), 250);
    EXPECT_EQ(slider->focusPolicy(), Qt::NoFocus);
}

TEST_F(WindowTest, MenusHoldTheirItemsWithAccessKeysAndHints) {
    struct Case {
        const char* menu;
        const char* item;
        const char* caption;
        const char* hint;
    };
    constexpr Case cases[] = {
        {"FileMenu", "FileNewItem", "&New", "Create a new file"},
        {"FileMenu", "FileOpenItem", "&Open...", "Open an existing file"},
        {"FileMenu", "FileSaveAsItem", "Save &As...", "Save current file under a new name"},
        {"FileMenu", "FilePrintItem", "&Print", "Print current file"},
        {"FileMenu", "FilePrintSetupItem", "P&rint Setup...", "Change printer setup"},
        {"FileMenu", "FileExitItem", "E&xit", "Exit this application"},
        {"EditMenu", "EditCopyItem", "&Copy", "Copy selected item to clipboard"},
        {"Options1", "DisplayOptions1", "&Display Options ...", ""},
        {"HelpMenu", "KbdCmdsItem", "&Keyboard Commands ...", ""},
        {"HelpMenu", "HelpAboutItem", "&About...", "Show program information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto* menu = Find<QMenu>(QLatin1String(c.menu));
        ASSERT_NE(menu, nullptr);
        auto* action = menu->findChild<QAction*>(QLatin1String(c.item));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(menu->actions().contains(action));
        EXPECT_EQ(action->text(), c.caption);
        EXPECT_EQ(action->statusTip(), c.hint);
    }
    QStringList titles;
    for (const QAction* menu : window.menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Options", "&Help"}));
    // The separators split new/open/save from printing and printing from exit.
    const QList<QAction*> fileItems = Find<QMenu>("FileMenu")->actions();
    ASSERT_EQ(fileItems.size(), 8);
    EXPECT_EQ(fileItems[3]->objectName(), "N1");
    EXPECT_TRUE(fileItems[3]->isSeparator());
    EXPECT_EQ(fileItems[6]->objectName(), "N4");
    EXPECT_TRUE(fileItems[6]->isSeparator());
}

TEST_F(WindowTest, SetPlysPressesTheButtonThatCarriesTheDepth) {
    window.SetPlys(5);
    EXPECT_EQ(terrain::Plys, 5);
    EXPECT_EQ(Text("PlyPnl"), "5 plys");
    EXPECT_EQ(Pressed("PlyGroup"), "Ply5");
    // No button carries 9: none changes, though the depth and panel do.
    window.SetPlys(9);
    EXPECT_EQ(terrain::Plys, 9);
    EXPECT_EQ(Text("PlyPnl"), "9 plys");
    EXPECT_EQ(Pressed("PlyGroup"), "Ply5");
    // Neither generates nor draws.
    EXPECT_EQ(terrain::GridSize, 64);
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(WindowTest, SetDrawModeKeepsPanelAndButtonsInStep) {
    struct Case {
        std::uint8_t mode;
        const char* panel;
        const char* button;
    };
    constexpr Case cases[] = {
        {1, "Fill Mode", "FillBtn"},
        {2, "Render Mode", "RenderBtn"},
        {0, "Outline Mode", "OutlineBtn"},
        {7, "Outline Mode", "OutlineBtn"},  // no such mode: only the setting changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mode});
        window.SetDrawMode(c.mode);
        EXPECT_EQ(render::DrawMode, c.mode);
        EXPECT_EQ(Text("ModePnl"), c.panel);
        EXPECT_EQ(Pressed("ModeGroup"), c.button);
    }
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(WindowTest, GenerateLandscapeLeavesGeneratingUntilThePassReplacesIt) {
    terrain::Plys = 4;  // as the options dialog leaves it: the panel is behind
    window.GenerateLandscape();
    EXPECT_EQ(terrain::GridSize, 8);
    EXPECT_EQ(Text("PlyPnl"), "4 plys");
    EXPECT_EQ(Pressed("PlyGroup"), "Ply7");
    EXPECT_EQ(Text("DebugPnl"), "Generating");
    EXPECT_EQ(passes.size(), 1u);
    window.DrawLandscape();
    EXPECT_EQ(Text("DebugPnl"), "");
}

}  // namespace

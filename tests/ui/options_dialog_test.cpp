#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "render/settings.h"
#include "terrain/grid.h"
#include "tests/ui/window_fixture.h"

namespace {

using ui_test::WindowTest;

class OptionsDialogTest : public WindowTest {
protected:
    QAbstractButton* Item(const char* group, int index) const {
        return Find<QButtonGroup>(QLatin1String(group))->button(index);
    }
    void Click(const char* button) const {
        QTest::mouseClick(Find<QPushButton>(QLatin1String(button)), Qt::LeftButton);
    }
    // A radio item answers clicks on its circle and its text, not on the free rest of its row.
    void Choose(const char* group, int index) const {
        QAbstractButton* item = Item(group, index);
        QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(8, item->height() / 2));
    }
    void OpenFromMenu() const { Find<QAction>("DisplayOptions1")->trigger(); }
};

TEST_F(OptionsDialogTest, ControlsSitWhereDesigned) {
    struct Case {
        const char* name;
        QRect geometry;
    };
    const Case cases[] = {
        {"DisplayMode", {33, 20, 141, 112}}, {"DisplaySpeed", {212, 20, 141, 112}},
        {"DetailLbl", {33, 148, 46, 20}},    {"DetailLvl", {33, 176, 320, 22}},
        {"RedrawBtn", {33, 216, 89, 33}},    {"RegenBtn", {149, 216, 89, 33}},
        {"CloseBtn", {264, 216, 89, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = options.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), c.geometry);
    }
    EXPECT_EQ(options.objectName(), "OptionsDlg");
    EXPECT_EQ(options.windowTitle(), "Varnello Options");
    EXPECT_EQ(options.size(), QSize(384, 265));
    EXPECT_EQ(options.findChild<QGroupBox*>("DisplayMode")->title(), "Display Mode");
    EXPECT_EQ(Item("DisplayModeItems", 2)->text(), "&Rendered");
    EXPECT_EQ(Item("DisplaySpeedItems", 1)->text(), "&Medium");
    EXPECT_EQ(Find<QPushButton>("RedrawBtn")->text(), "Redra&w");
    auto* detail = Find<QScrollBar>("DetailLvl");
    EXPECT_EQ(detail->minimum(), 1);
    EXPECT_EQ(detail->maximum(), 8);
    EXPECT_EQ(detail->singleStep(), 1);
    EXPECT_EQ(detail->pageStep(), 2);
}

TEST_F(OptionsDialogTest, ShowingStartsFromTheCurrentSettings) {
    QTest::keyClick(&window, 'r');
    QTest::keyClick(&window, '3');
    ui::DrawSpeed = 1;
    const std::size_t before = passes.size();
    OpenFromMenu();
    EXPECT_TRUE(options.isVisible());
    EXPECT_TRUE(Item("DisplayModeItems", 2)->isChecked());
    EXPECT_TRUE(Item("DisplaySpeedItems", 1)->isChecked());
    EXPECT_EQ(Find<QScrollBar>("DetailLvl")->value(), 3);
    EXPECT_EQ(passes.size(), before);
    // Opened again while it is shown: still one dialog, brought to the front, not synchronised.
    ui::DrawSpeed = 0;
    OpenFromMenu();
    EXPECT_TRUE(Item("DisplaySpeedItems", 1)->isChecked());
    EXPECT_EQ(window.findChildren<ui::TOptionsDlg*>().size(), 1);
    // Closed, it keeps its state; the next showing synchronises it again.
    Click("CloseBtn");
    EXPECT_FALSE(options.isVisible());
    OpenFromMenu();
    EXPECT_TRUE(Item("DisplaySpeedItems", 0)->isChecked());
}

TEST_F(OptionsDialogTest, SynchronisingChangesNoSetting) {
    const auto grid = terrain::VertexGrid;
    options.SyncControls(render::RenderedMode, 0, 4);
    EXPECT_TRUE(Item("DisplayModeItems", 2)->isChecked());
    EXPECT_TRUE(Item("DisplaySpeedItems", 0)->isChecked());
    EXPECT_EQ(Find<QScrollBar>("DetailLvl")->value(), 4);
    EXPECT_EQ(render::DrawMode, render::OutlinedMode);
    EXPECT_EQ(Text("ModePnl"), "Outline Mode");
    EXPECT_EQ(ui::DrawSpeed, 2);
    EXPECT_EQ(terrain::Plys, 7);
    EXPECT_TRUE(terrain::VertexGrid == grid);
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(OptionsDialogTest, ModeChoiceChangesTheSettingButNotThePicture) {
    OpenFromMenu();
    Choose("DisplayModeItems", 1);
    EXPECT_EQ(render::DrawMode, render::FilledMode);
    EXPECT_EQ(Text("ModePnl"), "Fill Mode");
    EXPECT_EQ(Pressed("ModeGroup"), "FillBtn");
    EXPECT_EQ(passes.size(), 1u);
    Click("RedrawBtn");
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
}

TEST_F(OptionsDialogTest, DetailChangesTheDepthWithoutGeneratingUntilAsked) {
    OpenFromMenu();
    const auto grid = terrain::VertexGrid;
    Find<QScrollBar>("DetailLvl")->setValue(4);
    EXPECT_EQ(terrain::Plys, 4);
    EXPECT_EQ(Text("PlyPnl"), "7 plys");
    EXPECT_EQ(Pressed("PlyGroup"), "Ply7");
    EXPECT_TRUE(terrain::VertexGrid == grid);
    EXPECT_EQ(passes.size(), 1u);

    // Redraw shows the same landscape with 64 facets instead of 4096.
    Click("RedrawBtn");
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(terrain::VertexGrid == grid);
    EXPECT_EQ(terrain::GridSize, 64);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));

    // Generate makes a 4-ply landscape; the panel follows, the ply button stays.
    Click("RegenBtn");
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(terrain::GridSize, 8);
    EXPECT_EQ(Text("PlyPnl"), "4 plys");
    EXPECT_EQ(Pressed("PlyGroup"), "Ply7");
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
}

// The detail bar moves by the scroll codes of a horizontal scroll bar: a line to the left for
// its left arrow and the Left and Up keys, a page to the left for the track left of the thumb
// and Page Up, to the left end for Home, the same to the right for their mirror images; the thumb
// goes where it is dragged.
TEST_F(OptionsDialogTest, DetailBarMovesAsItsScrollCodesSay) {
    enum class Input : std::uint8_t { Key, Click, Drag };
    struct Case {
        const char* code;
        Input input;
        int key;                  // a Qt::Key, for Input::Key
        QStyle::SubControl part;  // clicked, for Input::Click
        int from, to;             // the bar's position, which is the depth
    };
    constexpr Case cases[] = {
        {"line left", Input::Key, Qt::Key_Left, {}, 4, 3},                   // Left lowers it
        {"line left", Input::Key, Qt::Key_Up, {}, 4, 3},                     // as Up does
        {"line left", Input::Click, 0, QStyle::SC_ScrollBarSubLine, 4, 3},   // and the left arrow
        {"line left", Input::Key, Qt::Key_Left, {}, 1, 1},                   // not below 1
        {"line right", Input::Key, Qt::Key_Right, {}, 4, 5},                 // Right raises it
        {"line right", Input::Key, Qt::Key_Down, {}, 4, 5},                  // as Down does
        {"line right", Input::Click, 0, QStyle::SC_ScrollBarAddLine, 4, 5},  // and the right arrow
        {"line right", Input::Key, Qt::Key_Right, {}, 8, 8},                 // not above 8
        {"page left", Input::Key, Qt::Key_PageUp, {}, 5, 3},                 // by the large change
        {"page left", Input::Click, 0, QStyle::SC_ScrollBarSubPage, 5, 3},   // the track's left
        {"page left", Input::Key, Qt::Key_PageUp, {}, 2, 1},                 // stops at 1
        {"page right", Input::Key, Qt::Key_PageDown, {}, 5, 7},              // by the large change
        {"page right", Input::Click, 0, QStyle::SC_ScrollBarAddPage, 5, 7},  // the track's right
        {"page right", Input::Key, Qt::Key_PageDown, {}, 7, 8},              // stops at 8
        {"left end", Input::Key, Qt::Key_Home, {}, 6, 1},                    // the shallowest
        {"right end", Input::Key, Qt::Key_End, {}, 3, 8},                    // the deepest
        {"thumb", Input::Drag, 0, {}, 3, 8},  // dragged to the right end
        {"thumb", Input::Drag, 0, {}, 6, 1},  // and to the left end
    };
    OpenFromMenu();
    auto* detail = Find<QScrollBar>("DetailLvl");
    detail->setFocus();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "row " << i << ": " << c.code << " from " << c.from);
        detail->setValue(c.from);
        switch (c.input) {
        case Input::Key:
            // To the dialog, which hands it to the focused bar as it does a user's key.
            QTest::keyClick(options.windowHandle(), static_cast<Qt::Key>(c.key));
            break;
        case Input::Click:
            ui_test::ClickScrollBar(*detail, c.part);
            break;
        case Input::Drag: {
            const QPoint thumb =
                ui_test::ScrollBarPart(*detail, QStyle::SC_ScrollBarSlider).center();
            const QPoint end(c.to > c.from ? detail->width() : 0, thumb.y());
            QTest::mousePress(detail, Qt::LeftButton, {}, thumb);
            QTest::mouseMove(detail, (thumb + end) / 2);
            QTest::mouseMove(detail, end);
            QTest::mouseRelease(detail, Qt::LeftButton, {}, end);
            break;
        }
        }
        EXPECT_EQ(detail->value(), c.to);
        EXPECT_EQ(terrain::Plys, c.to);
    }
}

TEST_F(OptionsDialogTest, SpeedChoiceSetsTheDisplaySpeed) {
    OpenFromMenu();
    Choose("DisplaySpeedItems", 0);
    EXPECT_EQ(ui::DrawSpeed, 0);
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(OptionsDialogTest, MainWindowButtonsLeaveAnOpenDialogAsItWas) {
    OpenFromMenu();
    QTest::mouseClick(Find<QToolButton>("Ply3"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>("RenderBtn"), Qt::LeftButton);
    EXPECT_EQ(terrain::Plys, 3);
    EXPECT_EQ(Find<QScrollBar>("DetailLvl")->value(), 7);
    EXPECT_TRUE(Item("DisplayModeItems", 0)->isChecked());
}

}  // namespace

#pragma once
// What the two help windows share in their tests: the checks of showing and closing a help
// window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include "render/state.h"
#include "terrain/state.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace help_tests {

// Controls keep their designed places. A label may be wider than designed where its text needs
// it in this font, but it still covers its designed rectangle at the designed height.
inline void ExpectPlacedAsDesigned(const QWidget& control, const QRect& designed) {
    if (qobject_cast<const QLabel*>(&control) == nullptr) {
        EXPECT_EQ(control.geometry(), designed);
        return;
    }
    EXPECT_TRUE(control.geometry().contains(designed))
        << "at " << control.x() << "," << control.width();
    EXPECT_EQ(control.y(), designed.y());
    EXPECT_EQ(control.height(), designed.height());
}

// No label of window cuts off its text: a wrapped one has the height for its lines, any other
// the width for its longest line.
inline void ExpectEveryLabelShowsItsWholeText(const QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // a picture
        SCOPED_TRACE(label->objectName().toStdString());
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        } else {
            EXPECT_LE(label->sizeHint().width(), label->width());
        }
    }
}

// What the Help menu's handlers do: show the window without blocking and bring it to the front.
inline void ShowInFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

inline int VisibleWindowsNamed(const QString& name) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [&](QWidget* w) {
        return w->isVisible() && w->objectName() == name;
    }));
}

// Choosing the command a second time, after going back to the main window, brings the one
// window to the front again instead of opening another.
inline void ExpectShowingTwiceLeavesOneWindowInFront(QWidget& help) {
    QWidget mainWindow;
    ShowInFront(mainWindow);
    ShowInFront(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    ShowInFront(mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    ShowInFront(help);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&help));
    EXPECT_EQ(VisibleWindowsNamed(help.objectName()), 1);
    help.hide();
}

// OK hides the window and changes nothing in the program; the window shows again as it was.
// Shown, the OK button carries the style's OK icon, which it fetches only then.
inline void ExpectOkHidesAndLeavesTheProgramAlone(QWidget& help) {
    ShowInFront(help);
    QPushButton* ok = help.findChild<QPushButton*>("BitBtn1");
    ASSERT_NE(ok, nullptr);
    const QIcon styleOk = help.style()->standardIcon(QStyle::SP_DialogOkButton);
    EXPECT_FALSE(ok->icon().isNull());
    EXPECT_EQ(ok->icon().pixmap(16).toImage(), styleOk.pixmap(16).toImage());
    const terrain::TerrainState terrainBefore = terrain::TerrainState::Current();
    const render::RenderState renderBefore = render::RenderState::Current();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
    test_support::ExpectUnchanged(terrainBefore);
    test_support::ExpectUnchanged(renderBefore);
    ShowInFront(help);
    EXPECT_TRUE(help.isVisible());
    help.hide();
}

}  // namespace help_tests

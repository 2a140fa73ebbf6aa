#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "tests/ui/window_fixture.h"

namespace {

using ui_test::WindowTest;

// What a command did to the window, seen from outside.
class ViewCommandTest : public WindowTest {
protected:
    // Starts from a landscape of the given depth and mode, drawn, with the options dialog
    // showing speed Low while the setting is High, so that a synchronisation shows.
    void Start(std::uint8_t plys, std::uint8_t mode) {
        window.SetPlys(plys);
        window.GenerateLandscape();
        window.SetDrawMode(mode);
        window.DrawLandscape();
        ui::DrawSpeed = 2;
        options.SyncControls(mode, 0, plys);
        grid_ = terrain::VertexGrid;
        passes_ = passes.size();
    }
    bool Regenerated() const { return terrain::VertexGrid != grid_; }
    std::size_t Redraws() const { return passes.size() - passes_; }
    bool DialogSynchronised() const {
        return Find<QButtonGroup>("DisplaySpeedItems")->checkedId() == ui::DrawSpeed;
    }
    // The pressed button, the panels and the settings agree, and the picture shows them.
    void ExpectShowing(std::uint8_t plys, std::uint8_t mode) {
        EXPECT_EQ(terrain::Plys, plys);
        EXPECT_EQ(render::DrawMode, mode);
        EXPECT_EQ(Text("PlyPnl"), ui::PlyCaption(plys));
        EXPECT_EQ(Pressed("PlyGroup"), QStringLiteral("Ply%1").arg(plys));
        const char* modeButtons[] = {"OutlineBtn", "FillBtn", "RenderBtn"};
        EXPECT_EQ(Pressed("ModeGroup"), modeButtons[mode]);
        EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    }

private:
    std::array<terrain::TVertex, terrain::MaxVertices> grid_{};
    std::size_t passes_ = 0;
};

TEST_F(ViewCommandTest, KeysChangeDepthModeAndLandscapeOnlyOnAChange) {
    struct Case {
        const char* why;
        std::uint8_t plys, mode;  // at the start
        char key;
        std::uint8_t newPlys, newMode;
        bool regenerated, synchronised;
        std::size_t redraws;
    };
    constexpr Case cases[] = {
        {"+ at the deepest", 8, 0, '+', 8, 0, false, false, 0},
        {"- at the shallowest", 1, 0, '-', 1, 0, false, false, 0},
        {"+ below the deepest", 7, 0, '+', 8, 0, true, true, 1},
        {"- above the shallowest", 7, 1, '-', 6, 1, true, true, 1},
        {"the current depth", 5, 0, '5', 5, 0, false, false, 0},
        {"a new depth", 3, 0, '5', 5, 0, true, true, 1},
        {"the deepest digit", 2, 2, '8', 8, 2, true, true, 1},
        {"the shallowest digit", 4, 0, '1', 1, 0, true, true, 1},
        {"space: a new landscape, same depth", 4, 1, ' ', 4, 1, true, false, 1},
        {"F in outlined mode", 4, 0, 'F', 4, 1, false, true, 1},
        {"f acts as F", 4, 0, 'f', 4, 1, false, true, 1},
        {"R", 4, 1, 'R', 4, 2, false, true, 1},
        {"r acts as R", 4, 0, 'r', 4, 2, false, true, 1},
        {"O", 4, 2, 'O', 4, 0, false, true, 1},
        {"o acts as O", 4, 1, 'o', 4, 0, false, true, 1},
        {"O in outlined mode", 4, 0, 'O', 4, 0, false, false, 0},
        {"9 is no depth", 4, 0, '9', 4, 0, false, false, 0},
        {"0 is no depth", 4, 0, '0', 4, 0, false, false, 0},
        {"another letter", 4, 0, 'x', 4, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Start(c.plys, c.mode);
        QTest::keyClick(&window, c.key);
        EXPECT_EQ(Regenerated(), c.regenerated);
        EXPECT_EQ(DialogSynchronised(), c.synchronised);
        // A request made while no pass runs is served at once, inside the key's handler.
        EXPECT_EQ(Redraws(), c.redraws);
        ExpectShowing(c.newPlys, c.newMode);
        if (c.synchronised) {
            EXPECT_EQ(Find<QButtonGroup>("DisplayModeItems")->checkedId(), c.newMode);
            EXPECT_EQ(Find<QScrollBar>("DetailLvl")->value(), c.newPlys);
        }
    }
}

TEST_F(ViewCommandTest, PlyButtonsGenerateOnlyAtANewDepth) {
    Start(7, 0);
    QTest::mouseClick(Find<QToolButton>("Ply7"), Qt::LeftButton);
    EXPECT_FALSE(Regenerated());
    EXPECT_EQ(Redraws(), 0u);
    QTest::mouseClick(Find<QToolButton>("Ply3"), Qt::LeftButton);
    EXPECT_TRUE(Regenerated());
    EXPECT_EQ(terrain::GridSize, 4);
    EXPECT_EQ(Redraws(), 1u);
    ExpectShowing(3, 0);
    // The buttons leave the options dialog as it was.
    EXPECT_FALSE(DialogSynchronised());
    EXPECT_EQ(Find<QScrollBar>("DetailLvl")->value(), 7);
}

TEST_F(ViewCommandTest, ModeButtonsRedrawOnlyInANewMode) {
    Start(4, 0);
    QTest::mouseClick(Find<QToolButton>("OutlineBtn"), Qt::LeftButton);
    EXPECT_EQ(Redraws(), 0u);
    QTest::mouseClick(Find<QToolButton>("FillBtn"), Qt::LeftButton);
    EXPECT_FALSE(Regenerated());
    EXPECT_EQ(Redraws(), 1u);
    ExpectShowing(4, 1);
    EXPECT_EQ(Text("ModePnl"), "Fill Mode");
    EXPECT_FALSE(DialogSynchronised());
}

// The menu bar driven through the window system, as a user's keys and clicks reach it: a key
// goes to the open menu if there is one, else to the window's focused control.
class MenuKeysTest : public ViewCommandTest {
protected:
    void Activate() {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Steps separated by spaces: "Alt" taps the Alt key alone, "[File]" clicks a menu's title,
    // "picture" clicks the picture, anything else is a key as QKeySequence writes it ("Alt+F",
    // "Esc", "Right"). The event loop runs after each step, as it does between a user's actions.
    void Do(const char* steps) {
        for (const QString& step : QString::fromLatin1(steps).split(u' ')) {
            if (step == QLatin1String("Alt")) {
                QTest::keyClick(window.windowHandle(), Qt::Key_Alt);
            } else if (step.startsWith(u'[')) {
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, TitleCentre(step));
            } else if (step == QLatin1String("picture")) {
                QWidget* image = Find(QStringLiteral("Image"));
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                                  image->mapTo(&window, image->rect().center()));
            } else {
                const QKeyCombination key = QKeySequence::fromString(step)[0];
                ASSERT_NE(key.key(), Qt::Key_unknown) << step.toStdString();
                QTest::keyClick(window.windowHandle(), key.key(), key.keyboardModifiers());
            }
            QCoreApplication::processEvents();
        }
    }
    static QString OpenMenu() {
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup->objectName() : QString();
    }

private:
    // Where the title of a menu, written "[File]", lies in the window.
    QPoint TitleCentre(const QString& step) const {
        const QString title = step.mid(1, step.size() - 2);
        QMenuBar* bar = window.menuBar();
        for (QAction* action : bar->actions()) {
            if (action->text().remove(u'&') == title) {
                return bar->mapTo(&window, bar->actionGeometry(action).center());
            }
        }
        ADD_FAILURE() << "no menu " << title.toStdString();
        return {};
    }
};

TEST_F(MenuKeysTest, ViewKeysWorkWhateverWasDoneWithTheMenusBefore) {
    // What was done with the menus before the key, in the steps of Do.
    constexpr const char* befores[] = {
        "Shift",              // nothing with the menus at all
        "Alt",                // Alt tapped alone
        "Alt Esc",            // Alt tapped, then Esc
        "Alt+Esc",            // Esc pressed with Alt held
        "Alt+F Esc",          // File opened by its access key, closed with Esc
        "Alt+F Esc Esc",      // the same, and Esc once more
        "Alt+E C",            // Edit's Copy chosen by access keys
        "Alt+O Esc",          // Options opened by its access key, closed
        "Alt+H Esc",          // Help likewise
        "Alt+F Right Esc",    // the arrows walked from File to Edit
        "Alt+F Left Esc",     // and from File round to Help
        "Alt+F Down Up Esc",  // and down File and back up
        "[File] Esc",         // File opened with the mouse, closed with Esc
        "[Options] picture",  // Options opened with the mouse, closed by a click on the picture
        "[File] [File]",      // File's title clicked to open the menu and again to close it
    };
    struct Key {
        char key;
        std::uint8_t plys, mode;        // at the start
        std::uint8_t newPlys, newMode;  // afterwards
        bool regenerated;
        std::size_t redraws;
    };
    constexpr Key keys[] = {
        {'O', 3, 1, 3, 0, false, 1},  // shares its letter with the Options menu
        {'F', 3, 0, 3, 1, false, 1},  // shares its letter with the File menu
        {'R', 3, 0, 3, 2, false, 1},  // the third mode
        {' ', 3, 0, 3, 0, true, 1},   // a new landscape at the same depth
        {'1', 3, 0, 1, 0, true, 1},   // the shallowest depth
        {'2', 3, 0, 2, 0, true, 1},   // one below the current depth
        {'3', 3, 0, 3, 0, false, 0},  // the current depth does nothing
        {'4', 3, 0, 4, 0, true, 1},   // one above it
        {'5', 3, 0, 5, 0, true, 1},   // two above
        {'6', 3, 0, 6, 0, true, 1},   // three above
        {'7', 3, 0, 7, 0, true, 1},   // the program's starting depth
        {'8', 3, 0, 8, 0, true, 1},   // the deepest
        {'+', 3, 0, 4, 0, true, 1},   // one deeper
        {'-', 3, 0, 2, 0, true, 1},   // one shallower
    };
    for (const char* before : befores) {
        for (const Key& k : keys) {
            SCOPED_TRACE(testing::Message() << before << ", then '" << k.key << "'");
            Activate();
            Start(k.plys, k.mode);
            Do(before);
            ASSERT_EQ(OpenMenu(), QString());
            QTest::keyClick(window.windowHandle(), k.key);
            EXPECT_EQ(OpenMenu(), QString());
            EXPECT_EQ(Regenerated(), k.regenerated);
            EXPECT_EQ(Redraws(), k.redraws);
            ExpectShowing(k.newPlys, k.newMode);
            // A menu that the key opened by mistake must not take the next case's keys.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        }
    }
}

TEST_F(MenuKeysTest, AltAndAnAccessKeyOpenTheMenu) {
    struct Case {
        const char* steps;
        const char* menu;
    };
    constexpr Case cases[] = {
        {"Alt+F", "FileMenu"},            // File by its access key
        {"Alt+E", "EditMenu"},            // Edit by its
        {"Alt+O", "Options1"},            // Options, whose O is also a view key
        {"Alt+H", "HelpMenu"},            // Help
        {"Alt+F Esc Alt+O", "Options1"},  // also once a menu has been closed
        {"Alt Alt+H", "HelpMenu"},        // and after a lone Alt
    };
    Start(3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Activate();
        Do(c.steps);
        EXPECT_EQ(OpenMenu(), c.menu);
        Do("Esc");
        EXPECT_EQ(OpenMenu(), QString());
    }
    // None of it changed the view.
    EXPECT_EQ(Redraws(), 0u);
    EXPECT_FALSE(Regenerated());
}

// Without a window manager (a kiosk, some remote desktops, Xvfb) no one but the program makes its
// window the active one, and only the active window's menu bar takes Alt and an access key.
// CTest runs this under Xvfb too, with no window manager; nothing here activates the window.
TEST_F(MenuKeysTest, KeysDoWhatTheySayAtStartAndAfterEachWindowOfTheProgram) {
    struct Case {
        const char* why;
        std::function<void()> before;  // what was done first
    };
    // A dialog run as the user runs it, left with Esc once it has the keyboard.
    const auto leftWithEsc = [](QDialog& dialog) {
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog] {
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
                QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
            },
            Qt::QueuedConnection);
        return dialog.exec() == QDialog::Accepted;
    };
    // A window shown by the program, and closed once it has the keyboard.
    const auto shownAndClosed = [this](void (ui::TVarnello::*show)(), QWidget& shown) {
        (window.*show)();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &shown; }));
        shown.close();
    };
    const Case cases[] = {
        {"at start", [] {}},
        {"after the open dialog",
         [&] {
             ui_test::Dialogs().Answer = leftWithEsc;
             window.FileOpen();
         }},
        {"after the about box", [&] { shownAndClosed(&ui::TVarnello::HelpAbout, aboutBox); }},
        {"after the options dialog",
         [&] { shownAndClosed(&ui::TVarnello::DisplayOptions1Click, options); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.before();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        Start(5, 0);
        // Alt and a letter open its menu.
        for (const auto& [keys, menu] :
             {std::pair{"Alt+F", "FileMenu"}, std::pair{"Alt+E", "EditMenu"},
              std::pair{"Alt+O", "Options1"}, std::pair{"Alt+H", "HelpMenu"}}) {
            SCOPED_TRACE(keys);
            Do(keys);
            EXPECT_EQ(OpenMenu(), menu);
            Do("Esc");
            EXPECT_EQ(OpenMenu(), QString());
        }
        // A key typed with Alt is never a view command: no menu has 3, and the depth stays.
        Do("Alt+3");
        EXPECT_EQ(OpenMenu(), QString());
        EXPECT_EQ(Redraws(), 0u);
        // After a tap of Alt the plain letters choose the modes, also those that menus share.
        for (const auto& [steps, mode] :
             {std::pair{"Alt F", render::FilledMode}, std::pair{"Alt O", render::OutlinedMode},
              std::pair{"Alt R", render::RenderedMode}}) {
            SCOPED_TRACE(steps);
            Do(steps);
            EXPECT_EQ(OpenMenu(), QString());
            EXPECT_EQ(render::DrawMode, mode);
        }
        EXPECT_EQ(Redraws(), 3u);
        ExpectShowing(5, render::RenderedMode);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
}

// The sea-level slider, driven with the mouse as a user drives it.
class SeaLevelSliderTest : public ViewCommandTest {
protected:
    SeaLevelSliderTest() : slider(Find<QScrollBar>("SeaLevelSldr")) { Start(4, 1); }

    QRect Part(QStyle::SubControl part) const { return ui_test::ScrollBarPart(*slider, part); }
    // Presses the mouse on a part of the slider; the action it starts applies at once.
    void Press(QStyle::SubControl part) {
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, Part(part).center());
    }
    void Release(QPoint at) { QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at); }
    // Drags the thumb by dy pixels in steps, as a hand does, and leaves the button down.
    QPoint Drag(int dy) {
        const QPoint start = Part(QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
        QPoint at = start;
        for (int step = 1; step <= 4; ++step) {
            at = start + QPoint(0, dy * step / 4);
            QTest::mouseMove(slider, at);
        }
        return at;
    }

    QScrollBar* slider;
};

TEST_F(SeaLevelSliderTest, ArrowClickRedrawsOnceAtTheEndOfTheClick) {
    Press(QStyle::SC_ScrollBarAddLine);
    // The line step moved the slider; the sea level waits for the end of the action.
    EXPECT_EQ(slider->value(), -90);
    EXPECT_EQ(terrain::SeaLevel, 100);
    EXPECT_EQ(Redraws(), 0u);
    Release(Part(QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(terrain::SeaLevel, 90);
    EXPECT_EQ(Redraws(), 1u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    ui_test::ClickScrollBar(*slider, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(terrain::SeaLevel, 100);
    EXPECT_EQ(Redraws(), 2u);
    EXPECT_FALSE(Regenerated());
}

TEST_F(SeaLevelSliderTest, TrackClickMovesByAPage) {
    ui_test::ClickScrollBar(*slider, QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(terrain::SeaLevel, 350);
    EXPECT_EQ(Redraws(), 1u);
}

TEST_F(SeaLevelSliderTest, DragRedrawsOnceWhenTheThumbIsReleased) {
    const QPoint at = Drag(-60);
    EXPECT_LT(slider->value(), -100);
    EXPECT_EQ(terrain::SeaLevel, 100);
    EXPECT_EQ(Redraws(), 0u);
    Release(at);
    EXPECT_EQ(terrain::SeaLevel, -slider->value());
    EXPECT_EQ(Redraws(), 1u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
}

TEST_F(SeaLevelSliderTest, EndsOfTheSliderAreTheHighestAndLowestSeaLevels) {
    Release(Drag(-slider->height()));
    EXPECT_EQ(terrain::SeaLevel, 5000);
    Release(Drag(slider->height()));
    EXPECT_EQ(terrain::SeaLevel, 0);
    EXPECT_EQ(Redraws(), 2u);
}

TEST_F(SeaLevelSliderTest, EachWheelTurnIsAWholeAction) {
    const QPoint at = slider->rect().center();
    QWheelEvent turn(at, slider->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider, &turn);
    EXPECT_EQ(terrain::SeaLevel, -slider->value());
    EXPECT_NE(terrain::SeaLevel, 100);
    EXPECT_EQ(Redraws(), 1u);
}

TEST_F(SeaLevelSliderTest, ActionEndingAtTheOldLevelDoesNothing) {
    // At the bottom end an arrow click cannot move the slider any further.
    Release(Drag(slider->height()));
    ASSERT_EQ(terrain::SeaLevel, 0);
    const std::size_t redraws = Redraws();
    ui_test::ClickScrollBar(*slider, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(terrain::SeaLevel, 0);
    EXPECT_EQ(Redraws(), redraws);
}

}  // namespace

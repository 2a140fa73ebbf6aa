#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <new>
#include <stdexcept>

#include "tests/ui/window_fixture.h"

namespace {

using ui_test::Dialogs;

// An object whose handling of one kind of event fails.
class Failing final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("the handler failed");
        if (event->type() == QEvent::User + 1) throw 42;
        if (event->type() == QEvent::User + 2) ++handled;
        if (event->type() == QEvent::User + 3) throw std::bad_alloc();
        return QObject::event(event);
    }
    int handled = 0;
};

TEST(Application, ReportsAnExceptionThatEscapesAHandlerAndGoesOn) {
    Dialogs().Reset();
    Failing failing;
    QEvent failure(QEvent::User);
    QCoreApplication::sendEvent(&failing, &failure);
    QEvent oddFailure(static_cast<QEvent::Type>(QEvent::User + 1));
    QCoreApplication::sendEvent(&failing, &oddFailure);
    QEvent noMemory(static_cast<QEvent::Type>(QEvent::User + 3));
    QCoreApplication::sendEvent(&failing, &noMemory);
    QCoreApplication::postEvent(&failing, new QEvent(static_cast<QEvent::Type>(QEvent::User + 2)));
    QCoreApplication::processEvents();
    ASSERT_EQ(Dialogs().messages.size(), 3u);
    EXPECT_EQ(Dialogs().messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(Dialogs().messages[0].text, "the handler failed");
    // An exception that carries no text still gets a message.
    EXPECT_EQ(Dialogs().messages[1].text, "An unexpected error occurred.");
    // Memory that ran out is said in words, not as the exception's name.
    EXPECT_EQ(Dialogs().messages[2].text, "There is not enough memory to finish the command.");
    EXPECT_EQ(failing.handled, 1);
    Dialogs().Reset();
}

using ui_test::WindowTest;

TEST_F(WindowTest, HelpCommandsShowTheirWindows) {
    struct Case {
        const char* command;  // a menu item or a tool-bar button
        const QWidget* window;
    };
    const Case cases[] = {
        {"KbdCmdsItem", &keyboardHelp},
        {"HelpAboutItem", &aboutBox},
        {"SpeedButton6", &aboutBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (int twice = 0; twice < 2; ++twice) {
            if (auto* item = window.findChild<QAction*>(QLatin1String(c.command))) {
                item->trigger();
            } else {
                QTest::mouseClick(Find<QAbstractButton>(QLatin1String(c.command)), Qt::LeftButton);
            }
            // The offscreen platform keeps no stacking order, so only showing can be seen here.
            EXPECT_TRUE(c.window->isVisible());
        }
    }
    EXPECT_EQ(passes.size(), 1u);
}

}  // namespace

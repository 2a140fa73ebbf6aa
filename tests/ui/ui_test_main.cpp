// The windows need an application object for the whole run: ours, so that the tests see how it
// reports exceptions, with its message boxes answered by the tests' script.

#include <gtest/gtest.h>

#include "tests/ui/window_fixture.h"
#include "ui/application.h"

namespace ui_test {

ScriptedDialogs& Dialogs() {
    static ScriptedDialogs dialogs;
    return dialogs;
}

}  // namespace ui_test

int main(int argc, char** argv) {
    // CTest sets the offscreen platform for the runs but not for listing the tests at build
    // time, where there may be no display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application application(argc, argv, ui_test::Dialogs());
    // Tests close the main window; the application lives on for the next test.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The window program on a display server: made as main makes it (ui::Program), shown until its
// first picture stands in the window, then each window its menus show (the about box, the
// keyboard commands, the display options) opened and closed, and then the program ends through
// File Exit with the status of its event loop. Its picture must be the landscape's at the view's
// size in device pixels, shown one to one. tests/ui/on_display.sh runs it on a server of its own
// and fails it for anything printed on standard error.
//   first_picture_check [PLYS]

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <iostream>
#include <string>

#include "render/colors.h"
#include "tests/support/painter_picture.h"
#include "ui/program.h"

namespace {

constexpr int Patience = 20000;  // milliseconds for each thing to show

// Whether the first picture and the other windows showed; if not, what did not.
std::string Failure(ui::TVarnello& window) {
    if (!QTest::qWaitForWindowExposed(&window, Patience)) return "the window never showed";
    QWidget* image = window.findChild<QWidget*>(QStringLiteral("Image"));
    const QSize device = image->size() * image->devicePixelRatioF();
    const auto drawn = [&] {
        render::UseScreenColors();
        return window.Picture() == test_support::PainterPicture(device, window.Palette());
    };
    if (!QTest::qWaitFor(drawn, Patience)) return "the first picture was never drawn";
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown != window.Picture()) return "the view does not show the picture one to one";
    std::cout << "first picture " << device.width() << "x" << device.height()
              << " at device pixel ratio " << image->devicePixelRatioF() << "\n";

    using Show = void (ui::TVarnello::*)();
    for (const auto& [show, name] :
         {std::pair<Show, const char*>{&ui::TVarnello::HelpAbout, "AboutBox"},
          {&ui::TVarnello::KbdCmdsItemClick, "KeyboardHelp"},
          {&ui::TVarnello::DisplayOptions1Click, "OptionsDlg"}}) {
        (window.*show)();
        QWidget* other = window.findChild<QWidget*>(QLatin1String(name));
        if (!other || !QTest::qWaitForWindowExposed(other, Patience)) {
            return std::string("the window ") + name + " never showed";
        }
        other->close();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    ui::Program program(argc, argv);
    int status = 1;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            const std::string failure = Failure(program.Window());
            if (failure.empty()) {
                status = 0;
            } else {
                std::cout << "first_picture_check: " << failure << "\n";
            }
            program.Window().FileExit();
        },
        Qt::QueuedConnection);
    const int ran = program.Run();
    return ran != 0 ? ran : status;
}

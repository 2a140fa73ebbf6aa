#include "ui/program.h"

#include <QGuiApplication>
#include <QMessageLogContext>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/glyphs.h"
#include "ui/qt_messages.h"

namespace ui {
namespace {

// A message Qt printed, kept with copies of the texts its context points to.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

// What Qt prints while the application starts is held back until it has started: where it finds
// no display it prints why and then ends the process with a fatal message, an abort. That last
// message is answered with a sentence of our own and a plain exit instead (the Qt assumption "no
// display" in tests/support/qt_assumptions.h). No other thread runs yet to print.
std::unique_ptr<Application> StartApplication(int& argc, char** argv, DialogRunner& dialogs) {
    std::vector<HeldMessage> held;
    const QtMessageTap tap(
        [&held](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtFatalMsg) {
                std::fputs("varnello: no display found: cannot open a window "
                           "(is DISPLAY or WAYLAND_DISPLAY set?)\n",
                           stderr);
                std::fflush(stderr);
                // Nothing is open or written yet, and the half-made application must not be torn
                // down by the exit handlers.
                std::_Exit(1);
            }
            const auto copy = [](const char* s) { return std::string(s ? s : ""); };
            held.push_back({type, copy(context.file), copy(context.function),
                            copy(context.category), context.line, text});
            return true;
        });
    auto application = std::make_unique<Application>(argc, argv, dialogs);
    for (const HeldMessage& m : held) {
        tap.PassOn(
            m.type,
            QMessageLogContext(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str()),
            m.text);
    }
    return application;
}

}  // namespace

Program::Program(int& argc, char** argv)
    : application_(StartApplication(argc, argv, dialogs_)),
      // Drawn from its own seed before the main window seeds the generator from the clock.
      aboutPicture_(DrawAboutPicture()),
      varnello_(dialogs_, QApplication::arguments()),
      optionsDlg_(varnello_, &varnello_),
      aboutBox_(aboutPicture_, &varnello_),
      keyboardHelp_(&varnello_) {
    QApplication::setWindowIcon(VarnelloIcon());
    // Desktops find the window's entry, org.varnello.Varnello.desktop, and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.varnello.Varnello"));
    varnello_.AttachWindows(optionsDlg_, aboutBox_, keyboardHelp_);
}

Program::~Program() = default;

int Program::Run() {
    varnello_.show();
    return QApplication::exec();
}

}  // namespace ui

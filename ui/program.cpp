#include "ui/program.h"

#include <QGuiApplication>
#include <QMessageLogContext>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/glyphs.h"

namespace ui {
namespace {

// What Qt prints while the application starts, held back until it has started: where it finds
// no display it prints why, and then ends the process as a fatal error, an abort. That last
// message is answered with a sentence of our own and a plain exit instead.
class StartMessages {
public:
    StartMessages() : before_(qInstallMessageHandler(&Hold)) { held_ = &messages_; }
    StartMessages(const StartMessages&) = delete;
    StartMessages& operator=(const StartMessages&) = delete;
    // The application has started: what was held goes on to the handler as it came.
    ~StartMessages() {
        qInstallMessageHandler(before_);
        held_ = nullptr;
        for (const Message& m : messages_) {
            const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                             m.category.c_str());
            before_(m.type, context, m.text);
        }
    }

private:
    struct Message {
        QtMsgType type;
        std::string file, function, category;
        int line;
        QString text;
    };

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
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
        held_->push_back({type, copy(context.file), copy(context.function), copy(context.category),
                          context.line, text});
    }

    static inline std::vector<Message>* held_ = nullptr;
    QtMessageHandler before_;
    std::vector<Message> messages_;
};

std::unique_ptr<Application> StartApplication(int& argc, char** argv, DialogRunner& dialogs) {
    const StartMessages held;
    return std::make_unique<Application>(argc, argv, dialogs);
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

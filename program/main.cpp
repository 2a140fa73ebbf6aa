// The program: the application, its four windows in order, and the event loop, which runs until
// the main window is closed. --help and --version are answered before the application is made,
// so they need no display.

#include <iostream>
#include <string>
#include <vector>

#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/command_line.h"
#include "ui/glyphs.h"
#include "ui/keyboard_help.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"

int main(int argc, char** argv) {
    if (const auto answer = ui::ConsoleAnswer(std::vector<std::string>(argv + 1, argv + argc))) {
        std::cout << *answer;
        return std::cout.flush() ? 0 : 1;
    }
    ui::ModalDialogRunner dialogs;
    ui::Application application(argc, argv, dialogs);
    application.setWindowIcon(ui::VarnelloIcon());
    // Desktops find the window's entry, org.varnello.Varnello.desktop, and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.varnello.Varnello"));
    // Drawn from its own seed before the main window seeds the generator from the clock.
    const QImage aboutPicture = ui::DrawAboutPicture();
    ui::TVarnello varnello(dialogs, QApplication::arguments());
    ui::TOptionsDlg optionsDlg(varnello, &varnello);
    ui::TAboutBox aboutBox(aboutPicture, &varnello);
    ui::TKeyboardHelp keyboardHelp(&varnello);
    varnello.AttachWindows(optionsDlg, aboutBox, keyboardHelp);
    varnello.show();
    return QApplication::exec();
}

#pragma once
// The window program as main runs it: the application, with the window's icon and the name of
// its desktop entry, then its four windows in their order (the main window, the options dialog,
// the about box, the keyboard commands window), and the event loop until the main window closes.

#include <QImage>
#include <memory>

#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/dialog_runner.h"
#include "ui/keyboard_help.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"

namespace ui {

class Program {
public:
    // Makes the application from argc and argv, which must outlive the program, and the windows.
    // Where the application finds no display to open its windows on, the program says so on
    // standard error and ends the process with status 1; Qt alone would abort.
    Program(int& argc, char** argv);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    TVarnello& Window() { return varnello_; }

    // Shows the main window, whose first resize draws the first picture, and runs the event loop
    // until the main window is closed. Returns the program's exit status.
    int Run();

private:
    ModalDialogRunner dialogs_;
    std::unique_ptr<Application> application_;
    QImage aboutPicture_;
    TVarnello varnello_;
    TOptionsDlg optionsDlg_;
    TAboutBox aboutBox_;
    TKeyboardHelp keyboardHelp_;
};

}  // namespace ui

#pragma once
// The application object: an exception that escapes an event handler is reported to the user in
// a message box with its text, and the event loop goes on with the next event.

#include <QApplication>

#include "ui/dialog_runner.h"

namespace ui {

class Application final : public QApplication {
public:
    // The message boxes go through dialogs, which must outlive the application.
    Application(int& argc, char** argv, DialogRunner& dialogs);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void ReportException(std::exception_ptr exception);

    DialogRunner& dialogs_;
};

}  // namespace ui

/*
 * Wraps the delivery of each event in a catch-all and turns what it catches into a critical
 * message box, run through the dialog runner.
 */
#include "ui/application.h"

#include <QMessageBox>
#include <exception>
#include <new>

namespace ui {

Application::Application(int& argc, char** argv, DialogRunner& dialogs)
    : QApplication(argc, argv), dialogs_(dialogs) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

void Application::ReportException(std::exception_ptr exception) {
    QString text = tr("An unexpected error occurred.");
    try {
        // Rethrowing recovers the type behind the pointer; bad_alloc derives from std::exception,
        // so its handler has to come first.
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        text = tr("There is not enough memory to finish the command.");
    } catch (const std::exception& error) {
        // An empty what() keeps the general text, as does anything not derived from
        // std::exception.
        if (*error.what() != '\0') text = QString::fromLocal8Bit(error.what());
    } catch (...) {}
    // Read before the box runs, since the box can become the active window itself.
    QWidget* const active = activeWindow();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Varnello"), text, QMessageBox::Ok,
                    active);
    dialogs_.Run(box);
    // Without a window manager nothing else gives the keyboard back.
    if (active && active->isVisible()) active->activateWindow();
}

}  // namespace ui

#pragma once
// The windows build their dialogs and message boxes as real Qt objects and hand them to a
// DialogRunner to be run. The program runs them modally for the user; tests run them with a
// script that fills in what a user would and answers at once.

#include <QDialog>

namespace ui {

class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Runs the dialog (a file, print, page set-up dialog or a message box) and tells whether the
    // user confirmed it; the dialog then holds the user's choices.
    virtual bool Run(QDialog& dialog) = 0;
};

// Runs each dialog modally and waits for the user.
class ModalDialogRunner final : public DialogRunner {
public:
    bool Run(QDialog& dialog) override { return dialog.exec() == QDialog::Accepted; }
};

}  // namespace ui

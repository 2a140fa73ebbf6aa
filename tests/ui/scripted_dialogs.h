#pragma once
// The dialogs of the windows under test, answered by a script instead of a user.

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <vector>

#include "ui/dialog_runner.h"

namespace ui_test {

// Answers the dialogs as a test says. Message boxes are recorded and confirmed; any other
// dialog goes to Answer, which cancels unless a test sets it.
class ScriptedDialogs final : public ui::DialogRunner {
public:
    struct Message {
        QMessageBox::Icon icon;
        QString text;
    };

    bool Run(QDialog& dialog) override {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            messages.push_back({box->icon(), box->text()});
            return true;
        }
        return Answer ? Answer(dialog) : false;
    }
    void Reset() {
        Answer = nullptr;
        messages.clear();
    }

    std::function<bool(QDialog&)> Answer;
    std::vector<Message> messages;
};

}  // namespace ui_test

#pragma once
// The window that lists the keys the main window understands.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace ui {

class TKeyboardHelp : public QDialog {
    Q_OBJECT

public:
    explicit TKeyboardHelp(QWidget* parent = nullptr);

private:
    void BitBtn1Click();

    QPushButton* BitBtn1;
    QFrame* Panel1;
    QFrame* Panel2;
    QFrame* Panel3;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
};

}  // namespace ui

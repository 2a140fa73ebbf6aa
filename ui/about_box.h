#pragma once
// The about box: the program's title over a landscape that the program itself draws.

#include <QDialog>
#include <QImage>
#include <QSize>

class QLabel;
class QPushButton;

namespace ui {

inline constexpr QSize AboutPictureSize{514, 247};

// A fixed landscape drawn in filled mode on the button face, AboutPictureSize pixels. Every
// terrain and render setting it uses (depth, grid, sea level, mode, colours, output size, the
// abort request) is put back as it was, but the random sequence is seeded afresh: call it before
// the main window seeds the generator from the clock.
QImage DrawAboutPicture();

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // picture is what DrawAboutPicture made at start-up.
    explicit TAboutBox(const QImage& picture, QWidget* parent = nullptr);

private:
    void BitBtn1Click();

    QLabel* ProgName;
    QLabel* Copyright;
    QLabel* Commissioned;
    QPushButton* BitBtn1;
    QLabel* Image2;
};

}  // namespace ui

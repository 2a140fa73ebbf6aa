#pragma once
// Pieces the program's windows have in common: the form font, labels and the OK bitmap button.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// Arial, or its metric twin Liberation Sans where Arial is not installed, with a character
// height of pixelHeight pixels.
QFont FormFont(int pixelHeight);

// The client area of a window with an ordinary sizeable frame whose outer size was designed as
// outer: the designs count a frame 4 pixels wide on every side and a caption 20 pixels high.
// Qt sizes a window by its client area and places it by its frame.
QSize ClientSizeWithin(QSize outer);

// How a label breaks its text into lines: only at the line breaks in it, or also wherever a line
// reaches the label's width.
enum class LabelLines : std::uint8_t { AsWritten, WordWrapped };

// A label named name at geometry inside parent, its text aligned to the top and as alignment
// says across. Labels paint no background, so whatever lies under them shows around the letters.
// The geometry is the label's least size: a label whose lines need more room in the parent's
// font is widened about its alignment rather than cut off.
QLabel* FormLabel(QWidget& parent, const QString& name, const QString& text, const QRect& geometry,
                  Qt::Alignment alignment, LabelLines lines);

// The OK kind of bitmap button, named name: Qt's OK text and icon, 89 x 33 at topLeft inside
// parent, the default button of its window. The icon comes when the button is first shown.
QPushButton* OkBitBtn(QWidget& parent, const QString& name, QPoint topLeft);

}  // namespace ui

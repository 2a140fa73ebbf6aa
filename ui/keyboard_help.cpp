/*
 * Lays out a fixed list of key commands as three labels on grooved panels, with an OK button that
 * hides the window. The panels are made before the labels because each label takes its panel as
 * parent. Qt's parent ownership deletes the children with the window, so the raw pointers need no
 * cleanup.
 */
#include "ui/keyboard_help.h"

#include <qdrawutil.h>
#include <QFrame>
#include <QPainter>
#include <QPushButton>

#include "ui/form_parts.h"

namespace ui {
namespace {

// A panel framed by a lowered outer bevel around a raised inner one, each a pixel wide, so the
// panel sits in a shallow groove.
class BevelPanel final : public QFrame {
public:
    BevelPanel(const QString& name, const QRect& geometry, QWidget* parent) : QFrame(parent) {
        setObjectName(name);
        setGeometry(geometry);
        // The frame reports the two pixels the bevels take, so the contents rectangle is right.
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    }

protected:
    // QFrame's own painting is not called, since it would draw one sunken bevel two pixels wide.
    // The second bevel is inset by a pixel on each side, so it lies just inside the first.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

}  // namespace

TKeyboardHelp::TKeyboardHelp(QWidget* parent) : QDialog(parent, Qt::Window) {
    setObjectName(QStringLiteral("KeyboardHelp"));
    setWindowTitle(tr("Keyboard Commands"));
    setFont(FormFont(17));
    move(590, 431);
    // The outer 435 x 332 less the counted frame and caption leaves a client area of 427 x 304.
    resize(ClientSizeWithin({435, 332}));

    BitBtn1 = OkBitBtn(*this, QStringLiteral("BitBtn1"), {319, 248});
    Panel1 = new BevelPanel(QStringLiteral("Panel1"), {20, 16, 388, 41}, this);
    Panel2 = new BevelPanel(QStringLiteral("Panel2"), {20, 72, 388, 73}, this);
    Panel3 = new BevelPanel(QStringLiteral("Panel3"), {20, 164, 388, 69}, this);
    Label1 = FormLabel(*Panel1, QStringLiteral("Label1"), tr("SPACE generates a new landscape"),
                       {64, 9, 260, 19}, Qt::AlignHCenter, LabelLines::AsWritten);
    Label2 = FormLabel(*Panel2, QStringLiteral("Label2"),
                       tr("1 through 8 sets the number of plys; + and - raises or lowers it. A "
                          "new landscape will be generated if the new plys are not equal to the "
                          "old plys."),
                       {4, 5, 380, 63}, Qt::AlignHCenter, LabelLines::WordWrapped);
    Label3 = FormLabel(*Panel3, QStringLiteral("Label3"),
                       tr("O sets Outline mode.\nF sets filled mode.\nR sets Rendered mode."),
                       {108, 6, 171, 57}, Qt::AlignLeft, LabelLines::AsWritten);

    setTabOrder(BitBtn1, Panel1);
    setTabOrder(Panel1, Panel2);
    setTabOrder(Panel2, Panel3);

    connect(BitBtn1, &QPushButton::clicked, this, &TKeyboardHelp::BitBtn1Click);
}

// Hiding keeps the object and its children, so the main window can show the same one again.
void TKeyboardHelp::BitBtn1Click() { hide(); }

}  // namespace ui

#pragma once
// A scroll bar that also says when a scrolling action has ended: after the mouse button or key
// that drove it is released, and after each turn of the wheel, once the bar has applied the
// action. A drag of the thumb reports sliderReleased first and then scrollEnded. The arrow keys
// move a horizontal bar's thumb the way they point.

#include <QScrollBar>

namespace ui {

class ScrollBar final : public QScrollBar {
    Q_OBJECT

public:
    using QScrollBar::QScrollBar;

signals:
    void scrollEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace ui

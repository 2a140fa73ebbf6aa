#include "ui/scroll_bar.h"

#include <QKeyEvent>

namespace ui {

void ScrollBar::keyPressEvent(QKeyEvent* event) {
    // Qt reverses a scroll bar's keys so that Up and Page Up move toward the minimum, as a line
    // up and a page up do, and it reverses Left and Right with them, so that Left would move a
    // horizontal thumb to the right. Left is a line to the left, toward the minimum, and Right a
    // line to the right; a right-to-left layout mirrors both.
    const int key = event->key();
    if (orientation() == Qt::Horizontal && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        const bool towardMinimum = (key == Qt::Key_Left) != isRightToLeft();
        triggerAction(towardMinimum ? SliderSingleStepSub : SliderSingleStepAdd);
        event->accept();
        return;
    }
    QScrollBar::keyPressEvent(event);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    emit scrollEnded();
}

void ScrollBar::keyReleaseEvent(QKeyEvent* event) {
    QScrollBar::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) emit scrollEnded();
}

void ScrollBar::wheelEvent(QWheelEvent* event) {
    QScrollBar::wheelEvent(event);
    emit scrollEnded();
}

}  // namespace ui

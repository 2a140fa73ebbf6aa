#include "ui/scroll_bar.h"

#include <QKeyEvent>

namespace ui {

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

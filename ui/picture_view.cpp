/*
 * Paints the shared bitmap unscaled, copying just the exposed rectangle from the same coordinates,
 * and nothing until one is set.
 */
#include "ui/picture_view.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui {

void PictureView::SetBitmap(std::shared_ptr<const QImage> bitmap) {
    bitmap_ = std::move(bitmap);
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    if (!bitmap_) return;
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), *bitmap_, event->rect());
}

}  // namespace ui

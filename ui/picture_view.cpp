#include "ui/picture_view.h"

#include <QPainter>

namespace ui {

void PictureView::SetBitmap(std::shared_ptr<const QImage> bitmap) {
    bitmap_ = std::move(bitmap);
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    if (!bitmap_) return;
    QPainter painter(this);
    // The bitmap holds device pixels; drawn at its size in the view's logical units, each of its
    // pixels lands on one pixel of the screen. The painter is clipped to the region to repaint.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(bitmap_->size()) / devicePixelRatioF()),
                      *bitmap_);
}

}  // namespace ui

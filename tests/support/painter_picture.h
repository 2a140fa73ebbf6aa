#pragma once
// The picture of the landscape in memory, in the mode and colour set in force, drawn by the
// picture's canvas over a plain QPainter: the pixels every faster way of drawing it must give.

#include <QImage>
#include <QPainter>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <span>

#include "render/progress.h"
#include "render/qt/painter_canvas.h"
#include "render/qt/picture.h"

namespace test_support {

inline QImage PainterPicture(QSize size, std::span<const QRgb> palette) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    render::qt::PainterCanvas canvas(painter, palette);
    render::NoProgress progress;
    render::qt::DrawPicture(
        canvas, progress,
        {static_cast<std::int16_t>(size.width()), static_cast<std::int16_t>(size.height())});
    return picture;
}

}  // namespace test_support

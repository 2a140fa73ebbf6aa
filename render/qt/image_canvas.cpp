#include "render/qt/image_canvas.h"

#include "render/raster/outline.h"
#include "render/raster/span_fill.h"

namespace render::qt {
namespace {

// Taken before a painter begins, so that the image is detached and its bits stay put.
raster::PixelBuffer BufferOf(QImage& image) {
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            image.bytesPerLine() / static_cast<qsizetype>(sizeof(std::uint32_t))};
}

}  // namespace

ImageCanvas::ImageCanvas(QImage& image, std::span<const QRgb> palette)
    : buffer_(BufferOf(image)),
      painter_(&image),
      painterCanvas_(painter_, palette),
      penPixel_(qRgb(0, 0, 0)),
      brushPixel_(qRgb(255, 255, 255)) {
    // A clip equal to the image keeps Qt's outlines on their direct path, with the same pixels.
    painter_.setClipRect(image.rect());
    painter_.setBrush(Qt::NoBrush);
}

void ImageCanvas::SetPenColor(TColor color) {
    penColor_ = color;
    penPixel_ = painterCanvas_.Rgb(color);
    painterHasPen_ = false;
}

void ImageCanvas::SetBrushColor(TColor color) { brushPixel_ = painterCanvas_.Rgb(color); }

// The brush is solid from the start and nothing makes it otherwise.
void ImageCanvas::SetSolidBrush() {}

void ImageCanvas::ReadyPainterPen() {
    if (!painterHasPen_) painterCanvas_.SetPenColor(penColor_);
    painterHasPen_ = true;
}

void ImageCanvas::Polyline(std::span<const ScreenPoint> points) {
    if (raster::OutlineFits(buffer_, points)) {
        raster::StrokePolyline(buffer_, points, penPixel_);
        return;
    }
    ReadyPainterPen();
    painterCanvas_.Polyline(points);
}

void ImageCanvas::Polygon(std::span<const ScreenPoint> points) {
    if (!raster::FillPolygon(buffer_, points, brushPixel_)) {
        // More corners than the filler holds: the painter fills and outlines this one.
        ReadyPainterPen();
        painter_.setBrush(QColor(brushPixel_));
        painterCanvas_.Polygon(points);
        painter_.setBrush(Qt::NoBrush);
        return;
    }
    if (raster::OutlineFits(buffer_, points)) {
        raster::StrokePolygon(buffer_, points, penPixel_);
        return;
    }
    ReadyPainterPen();
    painterCanvas_.Polygon(points);  // the painter's brush is empty: the outline alone
}

void ImageCanvas::FillRect(int left, int top, int right, int bottom) {
    raster::FillRect(buffer_, left, top, right, bottom, brushPixel_);
}

}  // namespace render::qt

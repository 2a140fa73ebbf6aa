#include "render/qt/raster_canvas.h"

namespace render {
namespace {

// Taken before the painter begins, so that the image is detached and its bits stay put.
raster::PixelBuffer BufferOf(QImage& image) {
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            image.bytesPerLine() / static_cast<qsizetype>(sizeof(std::uint32_t))};
}

}  // namespace

RasterCanvas::RasterCanvas(QImage& image, std::span<const QRgb> palette)
    : buffer_(BufferOf(image)),
      painter_(&image),
      outlines_(painter_, palette),
      brushPixel_(qRgb(255, 255, 255)) {
    // A clip equal to the image keeps Qt's outlines on their direct path, with the same pixels.
    painter_.setClipRect(image.rect());
    painter_.setBrush(Qt::NoBrush);
}

void RasterCanvas::SetPenColor(TColor color) { outlines_.SetPenColor(color); }

void RasterCanvas::SetBrushColor(TColor color) { brushPixel_ = outlines_.ToQColor(color).rgb(); }

// The brush is solid from the start and nothing makes it otherwise.
void RasterCanvas::SetSolidBrush() {}

void RasterCanvas::Polyline(std::span<const ScreenPoint> points) { outlines_.Polyline(points); }

void RasterCanvas::Polygon(std::span<const ScreenPoint> points) {
    if (!raster::FillPolygon(buffer_, points, brushPixel_)) {
        // More corners than the filler holds: the painter fills this one too.
        painter_.setBrush(QColor(brushPixel_));
        outlines_.Polygon(points);
        painter_.setBrush(Qt::NoBrush);
        return;
    }
    outlines_.Polygon(points);
}

void RasterCanvas::FillRect(int left, int top, int right, int bottom) {
    raster::FillRect(buffer_, left, top, right, bottom, brushPixel_);
}

}  // namespace render

#include "render/qt/image_canvas.h"

#include <sys/mman.h>

#include <cstdint>

#include "render/raster/outline.h"
#include "render/raster/span_fill.h"

namespace render::qt {
namespace {

// A picture of many megabytes is asked for on huge pages. A pass writes rows far apart, each on
// pages of its own, and with 4 KiB pages the translations of a 4K picture fill the TLB and their
// tables drop out of the caches as the picture is cleared: its first pass took twice as long as
// later ones. The system may decline, and pages touched before stay as they are; the memory is
// the same either way.
constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;

void AskForHugePages(const QImage& image, uchar* bits) {
    const auto begin = reinterpret_cast<std::uintptr_t>(bits);
    const auto end = begin + static_cast<std::uintptr_t>(image.sizeInBytes());
    const std::uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = end & ~(HugePage - 1);
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Taken before a painter begins, so that the image is detached and its bits stay put.
raster::PixelBuffer BufferOf(QImage& image) {
    uchar* const bits = image.bits();
    AskForHugePages(image, bits);
    return {reinterpret_cast<std::uint32_t*>(bits), image.width(), image.height(),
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

// A pass sets the pen and the brush for every shape, most often to the colour they have.
void ImageCanvas::SetPenColor(TColor color) {
    if (color == penColor_) return;
    penColor_ = color;
    penPixel_ = painterCanvas_.Rgb(color);
    painterHasPen_ = false;
}

void ImageCanvas::SetBrushColor(TColor color) {
    if (color == brushColor_) return;
    brushColor_ = color;
    brushPixel_ = painterCanvas_.Rgb(color);
}

// The brush is solid from the start and nothing makes it otherwise.
void ImageCanvas::SetSolidBrush() {}

void ImageCanvas::ReadyPainterPen() {
    if (!painterHasPen_) painterCanvas_.SetPenColor(penColor_);
    painterHasPen_ = true;
}

void ImageCanvas::Polyline(std::span<const ScreenPoint> points) {
    if (raster::StrokePolyline(buffer_, points, penPixel_)) return;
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
    if (raster::StrokePolygon(buffer_, points, penPixel_)) return;
    ReadyPainterPen();
    painterCanvas_.Polygon(points);  // the painter's brush is empty: the outline alone
}

void ImageCanvas::FillRect(int left, int top, int right, int bottom) {
    raster::FillRect(buffer_, left, top, right, bottom, brushPixel_);
}

}  // namespace render::qt

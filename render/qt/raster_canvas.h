#pragma once
// The landscape's canvas for a picture in memory: a drop-in for PainterCanvas on a 32-bit image
// (QImage::Format_RGB32 or ARGB32 with opaque colours) that gives the same pixels. Fills and
// rectangles are written straight into the image's pixels; outlines are drawn by a painter of
// its own on the same image, clipped to it. The image must outlive the canvas and must not be
// painted on by anything else while the canvas lives.

#include <QImage>
#include <QPainter>
#include <QRgb>
#include <span>

#include "render/canvas.h"
#include "render/qt/painter_canvas.h"
#include "render/raster/span_fill.h"

namespace render {

class RasterCanvas final : public Canvas {
public:
    // Palette-relative grays are matched to palette as PainterCanvas matches them.
    explicit RasterCanvas(QImage& image, std::span<const QRgb> palette = {});

    void SetPenColor(TColor color) override;
    void SetBrushColor(TColor color) override;
    void SetSolidBrush() override;
    void Polyline(std::span<const ScreenPoint> points) override;
    void Polygon(std::span<const ScreenPoint> points) override;
    void FillRect(int left, int top, int right, int bottom) override;

private:
    raster::PixelBuffer buffer_;
    QPainter painter_;
    PainterCanvas outlines_;    // the pen side; the painter's brush stays empty
    std::uint32_t brushPixel_;  // the brush as the image stores it
};

}  // namespace render

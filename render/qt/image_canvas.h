#pragma once
// The landscape's canvas for a picture in memory: a drop-in for PainterCanvas on a 32-bit image
// (QImage::Format_RGB32) with the palette of the picture, giving the same pixels. Fills,
// rectangles and the one-pixel outlines are drawn straight into the image's pixels. An outline
// with a point more than a pixel outside the picture, which Qt clips, and a polygon with more
// corners than the filler holds are drawn by a painter on the picture instead. The image must
// outlive the canvas and must not be painted on by anything else while the canvas lives. What
// this takes from QPainter is listed as the Qt assumptions "aliased fill", "one-pixel cosmetic
// outline", "what is clipped" and "painting in place" in tests/support/qt_assumptions.h.

#include <QImage>
#include <QPainter>
#include <QRgb>
#include <span>

#include "render/canvas.h"
#include "render/qt/painter_canvas.h"
#include "render/raster/pixel_buffer.h"

namespace render::qt {

class ImageCanvas final : public Canvas {
public:
    explicit ImageCanvas(QImage& image, std::span<const QRgb> palette = {});

    void SetPenColor(TColor color) override;
    void SetBrushColor(TColor color) override;
    void SetSolidBrush() override;
    void Polyline(std::span<const ScreenPoint> points) override;
    void Polygon(std::span<const ScreenPoint> points) override;
    void FillRect(int left, int top, int right, int bottom) override;

private:
    // The painter's pen is made the canvas's pen when it has changed since the painter last drew.
    void ReadyPainterPen();

    raster::PixelBuffer buffer_;
    QPainter painter_;
    PainterCanvas
        painterCanvas_;          // draws what the canvas's own code does not; its brush stays empty
    TColor penColor_ = 0;        // black, as a fresh PainterCanvas starts
    bool painterHasPen_ = true;  // painter_'s pen is penColor_
    std::uint32_t penPixel_;
    TColor brushColor_ = 0x00FFFFFF;  // white, as a fresh PainterCanvas starts
    std::uint32_t brushPixel_;
};

}  // namespace render::qt

#pragma once
// The landscape's canvas for a picture in memory: a drop-in for PainterCanvas on a 32-bit image
// (QImage::Format_RGB32) with the palette of the picture, giving the same pixels. Fills and
// rectangles are scan converted straight into the image's pixels. Outlines are Qt's: the
// one-pixel outline of each distinct shape is drawn once by a painter on a small scratch image
// and then stamped into the picture wherever the shape lies wholly inside it; a shape that
// reaches past the picture's edges, or is too large for the scratch image, is drawn by a painter
// on the picture itself, clipped to it. The image must outlive the canvas and must not be
// painted on by anything else while the canvas lives.

#include <QImage>
#include <QPainter>
#include <QRgb>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "render/canvas.h"
#include "render/qt/outline_stamps.h"
#include "render/qt/painter_canvas.h"
#include "render/raster/span_fill.h"

namespace render {

class RasterCanvas final : public Canvas {
public:
    // Outlines are kept in stamps when given, which must outlive the canvas: a window that keeps
    // one store for its passes stamps the shapes a redraw has in common with the pass before
    // (a new sea level, a mode and back) without drawing them again. Without one, the canvas
    // keeps its own for its lifetime.
    explicit RasterCanvas(QImage& image, std::span<const QRgb> palette = {},
                          OutlineStamps* stamps = nullptr);

    void SetPenColor(TColor color) override;
    void SetBrushColor(TColor color) override;
    void SetSolidBrush() override;
    void Polyline(std::span<const ScreenPoint> points) override;
    void Polygon(std::span<const ScreenPoint> points) override;
    void FillRect(int left, int top, int right, int bottom) override;

private:
    void Outline(OutlineKind kind, std::span<const ScreenPoint> points);
    // The shape's outline, drawn on the scratch image and kept; nothing when it does not fit.
    std::optional<KeptOutline> Learn(const OutlineStamps::Key& key, OutlineKind kind,
                                     std::span<const ScreenPoint> points);
    // Whether every pixel of outline, placed at origin, lies inside the picture.
    bool Inside(const KeptOutline& outline, ScreenPoint origin) const;
    // The outline by the picture's own painter, for shapes that are not stamped.
    void DrawDirectly(OutlineKind kind, std::span<const ScreenPoint> points);

    raster::PixelBuffer buffer_;
    QPainter painter_;
    PainterCanvas outlines_;     // the pen side of painter_; its brush stays empty
    TColor penColor_ = 0;        // black, as a fresh PainterCanvas starts
    bool painterHasPen_ = true;  // painter_'s pen is penColor_
    std::uint32_t penPixel_;
    std::uint32_t brushPixel_;

    QImage scratch_;
    raster::PixelBuffer scratchBuffer_;
    QPainter scratchPainter_;
    std::unique_ptr<OutlineStamps> ownStamps_;  // when no store is given
    OutlineStamps& stamps_;
    std::vector<PixelOffset> learnt_;  // reused for every shape learnt
};

}  // namespace render

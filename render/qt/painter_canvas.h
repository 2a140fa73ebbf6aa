#pragma once
// The landscape's canvas over a QPainter on any paint device (an image, a printer page, an SVG
// or PDF generator): what the picture needs and nothing more. Shapes are drawn without
// antialiasing, so no two colours are ever blended, and outlines one device pixel wide at any
// scale.
//
// A pass sets a colour once or twice for every facet, so colour changes are made cheap: pens and
// brushes are made once per colour for the whole run and handed to the painter ready-made, and a
// gray's nearest palette entry is found once, when the gray is first drawn, and kept in a table.
// The canvas owns the painter's pen and brush while it lives, and only one thread draws.

#include <QPainter>
#include <QRgb>
#include <array>
#include <span>

#include "render/canvas.h"

namespace render::qt {

class PainterCanvas final : public Canvas {
public:
    // Palette-relative grays are matched to the nearest entry of palette when one is given (the
    // picture's 64 grays), and taken as plain RGB otherwise. The palette must outlive the canvas.
    explicit PainterCanvas(QPainter& painter, std::span<const QRgb> palette = {});

    void SetPenColor(TColor color) override;
    void SetBrushColor(TColor color) override;
    void SetSolidBrush() override;
    void Polyline(std::span<const ScreenPoint> points) override;
    void Polygon(std::span<const ScreenPoint> points) override;
    void FillRect(int left, int top, int right, int bottom) override;

    // The opaque Qt colour for a colour value on this canvas.
    QRgb Rgb(TColor color) const;

private:
    // The palette entry nearest to the gray of this level, 0 to 255; the canvas has a palette.
    QRgb NearestGray(std::uint32_t level) const;

    QPainter& painter_;
    std::span<const QRgb> palette_;
    mutable std::array<QRgb, 256> nearestGray_{};  // valid where grayFound_ is set
    mutable std::array<bool, 256> grayFound_{};
};

}  // namespace render::qt

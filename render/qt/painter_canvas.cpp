#include "render/qt/painter_canvas.h"

#include <QPen>
#include <QPoint>
#include <QVarLengthArray>
#include <limits>

namespace render {
namespace {

constexpr TColor RelativeMask = 0xFF000000;

// The most points a shape of the picture has, kept on the stack; longer spans still draw whole.
constexpr qsizetype MaxShapePoints = 5;

int Red(TColor c) { return static_cast<int>(c & 0xFF); }
int Green(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

// The entry closest in RGB space; the first of equally close ones.
QRgb Nearest(std::span<const QRgb> palette, TColor c) {
    QRgb best = palette.front();
    int bestDistance = std::numeric_limits<int>::max();
    for (const QRgb entry : palette) {
        const int dr = qRed(entry) - Red(c), dg = qGreen(entry) - Green(c), db = qBlue(entry) - Blue(c);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return best;
}

QVarLengthArray<QPoint, MaxShapePoints> ToQPoints(std::span<const ScreenPoint> points) {
    QVarLengthArray<QPoint, MaxShapePoints> result;
    for (const ScreenPoint& p : points) result.append(QPoint(p.X, p.Y));
    return result;
}

QPen OnePixelPen(const QColor& color) {
    QPen pen(color);
    pen.setWidth(1);
    // One device pixel whatever the painter's transformation or the device's resolution.
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, std::span<const QRgb> palette)
    : painter_(painter), palette_(palette) {
    // A fresh canvas draws black outlines and solid white fills until told otherwise.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(OnePixelPen(Qt::black));
    painter_.setBrush(QBrush(Qt::white, Qt::SolidPattern));
}

QColor PainterCanvas::ToQColor(TColor color) const {
    if ((color & RelativeMask) == PaletteRelative && !palette_.empty()) {
        return QColor(Nearest(palette_, color));
    }
    return QColor(Red(color), Green(color), Blue(color));
}

void PainterCanvas::SetPenColor(TColor color) { painter_.setPen(OnePixelPen(ToQColor(color))); }

void PainterCanvas::SetBrushColor(TColor color) {
    QBrush brush = painter_.brush();
    brush.setColor(ToQColor(color));
    painter_.setBrush(brush);
}

void PainterCanvas::SetSolidBrush() {
    QBrush brush = painter_.brush();
    brush.setStyle(Qt::SolidPattern);
    painter_.setBrush(brush);
}

void PainterCanvas::Polyline(std::span<const ScreenPoint> points) {
    const auto q = ToQPoints(points);
    painter_.drawPolyline(q.data(), static_cast<int>(q.size()));
}

void PainterCanvas::Polygon(std::span<const ScreenPoint> points) {
    const auto q = ToQPoints(points);
    painter_.drawPolygon(q.data(), static_cast<int>(q.size()));
}

void PainterCanvas::FillRect(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    painter_.fillRect(QRect(left, top, right - left, bottom - top), painter_.brush());
}

}  // namespace render

#include "render/qt/painter_canvas.h"

#include <QPen>
#include <QPoint>
#include <QVarLengthArray>
#include <limits>

namespace render::qt {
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
        const int dr = qRed(entry) - Red(c), dg = qGreen(entry) - Green(c),
                  db = qBlue(entry) - Blue(c);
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

// The brush is solid from the canvas's construction on: SetBrushColor keeps the style and
// SetSolidBrush sets it solid again. A solid brush of the new colour is therefore exactly the
// brush a colour change makes.
QBrush SolidBrush(const QColor& color) { return QBrush(color, Qt::SolidPattern); }

// A pen and a brush ready for one colour.
struct DrawingTools {
    QRgb rgb = 0;
    bool made = false;
    QPen pen;
    QBrush brush;
};

// Qt allocates the data of every pen and brush made for a colour, which would be one or two
// allocations per facet. The tools are made once per colour instead and kept for the run, so a
// pass allocates nothing once its colours have been seen. A picture has a few dozen colours (the
// colour sets, the button face, at most 256 grays), far fewer than the table holds; should a
// colour find no free slot near its hash, it takes the first one it tried. The painter keeps its
// own reference to the pen and brush it was given, so a slot may be reused at any time.
constexpr int ToolBits = 10;
constexpr std::size_t ToolSlots = std::size_t{1} << ToolBits;
constexpr std::size_t MaxProbes = 8;

const DrawingTools& ToolsFor(QRgb rgb) {
    static std::array<DrawingTools, ToolSlots> tools;
    // Fibonacci hashing: the top bits of the product spread colours that differ in a few bits.
    const std::size_t home = std::uint32_t{rgb * 2654435761u} >> (32 - ToolBits);
    std::size_t slot = home;
    for (std::size_t probe = 0; probe < MaxProbes && tools[slot].made; ++probe) {
        if (tools[slot].rgb == rgb) return tools[slot];
        slot = (slot + 1) % ToolSlots;
    }
    DrawingTools& t = tools[slot].made ? tools[home] : tools[slot];
    t = {rgb, true, OnePixelPen(QColor(rgb)), SolidBrush(QColor(rgb))};
    return t;
}

constexpr TColor GrayOf(std::uint32_t level) { return level << 16 | level << 8 | level; }

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, std::span<const QRgb> palette)
    : painter_(painter), palette_(palette) {
    // A fresh canvas draws black outlines and solid white fills until told otherwise.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(ToolsFor(qRgb(0, 0, 0)).pen);
    painter_.setBrush(ToolsFor(qRgb(255, 255, 255)).brush);
}

QRgb PainterCanvas::Rgb(TColor color) const {
    if ((color & RelativeMask) == PaletteRelative && !palette_.empty()) {
        const TColor rgb = color & ~RelativeMask;
        return rgb == GrayOf(rgb & 0xFF) ? NearestGray(rgb & 0xFF) : Nearest(palette_, color);
    }
    return qRgb(Red(color), Green(color), Blue(color));
}

QRgb PainterCanvas::NearestGray(std::uint32_t level) const {
    if (!grayFound_[level]) {
        nearestGray_[level] = Nearest(palette_, GrayOf(level));
        grayFound_[level] = true;
    }
    return nearestGray_[level];
}

void PainterCanvas::SetPenColor(TColor color) { painter_.setPen(ToolsFor(Rgb(color)).pen); }

void PainterCanvas::SetBrushColor(TColor color) { painter_.setBrush(ToolsFor(Rgb(color)).brush); }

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

}  // namespace render::qt

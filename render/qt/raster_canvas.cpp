#include "render/qt/raster_canvas.h"

#include <QPen>
#include <QPoint>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

namespace render {
namespace {

// Shapes whose corners span more than this many pixels either way are drawn directly. Qt's
// outline may reach a pixel past a corner; the margin around a shape on the scratch image is
// wider than that, and a shape whose outline reaches the margin's outer ring is not kept.
constexpr int ScratchSize = 256;
constexpr int ScratchMargin = 2;
constexpr int MaxLearntSpan = ScratchSize - 2 * ScratchMargin - 2;

constexpr std::uint32_t Blank = 0xFF000000;  // opaque black, as the image stores it
constexpr std::uint64_t BlankPair = std::uint64_t{Blank} << 32 | Blank;
constexpr QRgb Ink = 0xFFFFFFFF;

// Taken before a painter begins, so that the image is detached and its bits stay put.
raster::PixelBuffer BufferOf(QImage& image) {
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            image.bytesPerLine() / static_cast<qsizetype>(sizeof(std::uint32_t))};
}

struct Bounds {
    int left, top, right, bottom;  // inclusive
};

Bounds BoundsOf(std::span<const ScreenPoint> points) {
    Bounds b{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const ScreenPoint& p : points) {
        b.left = std::min<int>(b.left, p.X);
        b.top = std::min<int>(b.top, p.Y);
        b.right = std::max<int>(b.right, p.X);
        b.bottom = std::max<int>(b.bottom, p.Y);
    }
    return b;
}

void DrawOn(QPainter& painter, OutlineKind kind, const QPoint* points, int count) {
    if (kind == OutlineKind::Polygon) {
        painter.drawPolygon(points, count);
    } else {
        painter.drawPolyline(points, count);
    }
}

}  // namespace

RasterCanvas::RasterCanvas(QImage& image, std::span<const QRgb> palette, OutlineStamps* stamps)
    : buffer_(BufferOf(image)),
      painter_(&image),
      outlines_(painter_, palette),
      penPixel_(qRgb(0, 0, 0)),
      brushPixel_(qRgb(255, 255, 255)),
      scratch_(ScratchSize, ScratchSize, QImage::Format_RGB32),
      scratchBuffer_(BufferOf(scratch_)),
      scratchPainter_(&scratch_),
      ownStamps_(stamps ? nullptr : std::make_unique<OutlineStamps>()),
      stamps_(stamps ? *stamps : *ownStamps_) {
    // A clip equal to the image keeps Qt's outlines on their direct path, with the same pixels.
    painter_.setClipRect(image.rect());
    painter_.setBrush(Qt::NoBrush);
    scratch_.fill(Blank);
    QPen ink{QColor(Ink)};
    ink.setWidth(1);
    ink.setCosmetic(true);
    scratchPainter_.setPen(ink);
    scratchPainter_.setClipRect(scratch_.rect());
    scratchPainter_.setBrush(Qt::NoBrush);
    learnt_.reserve(static_cast<std::size_t>(ScratchSize) * ScratchSize);
}

void RasterCanvas::SetPenColor(TColor color) {
    penColor_ = color;
    penPixel_ = outlines_.ToQColor(color).rgb();
    painterHasPen_ = false;
}

void RasterCanvas::SetBrushColor(TColor color) { brushPixel_ = outlines_.ToQColor(color).rgb(); }

// The brush is solid from the start and nothing makes it otherwise.
void RasterCanvas::SetSolidBrush() {}

void RasterCanvas::Polyline(std::span<const ScreenPoint> points) {
    Outline(OutlineKind::Polyline, points);
}

void RasterCanvas::Polygon(std::span<const ScreenPoint> points) {
    if (raster::FillPolygon(buffer_, points, brushPixel_)) {
        Outline(OutlineKind::Polygon, points);
        return;
    }
    // More corners than the filler holds: the painter fills and outlines this one.
    if (!painterHasPen_) outlines_.SetPenColor(penColor_);
    painterHasPen_ = true;
    painter_.setBrush(QColor(brushPixel_));
    outlines_.Polygon(points);
    painter_.setBrush(Qt::NoBrush);
}

void RasterCanvas::FillRect(int left, int top, int right, int bottom) {
    raster::FillRect(buffer_, left, top, right, bottom, brushPixel_);
}

void RasterCanvas::Outline(OutlineKind kind, std::span<const ScreenPoint> points) {
    if (points.empty()) return;
    std::optional<KeptOutline> outline;
    if (const std::optional<OutlineStamps::Key> key = OutlineStamps::KeyOf(kind, points)) {
        outline = stamps_.Find(*key);
        if (!outline) outline = Learn(*key, kind, points);
    }
    if (outline && Inside(*outline, points[0])) {
        Stamp(buffer_, points[0], outline->pixels, penPixel_);
        return;
    }
    DrawDirectly(kind, points);
}

bool RasterCanvas::Inside(const KeptOutline& outline, ScreenPoint origin) const {
    return origin.X + outline.least.dx >= 0 && origin.Y + outline.least.dy >= 0 &&
           origin.X + outline.most.dx < buffer_.width &&
           origin.Y + outline.most.dy < buffer_.height;
}

std::optional<KeptOutline> RasterCanvas::Learn(const OutlineStamps::Key& key, OutlineKind kind,
                                               std::span<const ScreenPoint> points) {
    const Bounds b = BoundsOf(points);
    if (b.right - b.left > MaxLearntSpan || b.bottom - b.top > MaxLearntSpan) return std::nullopt;
    // The shape is moved so that its bounds start at the margin.
    const int width = b.right - b.left + 1 + 2 * ScratchMargin;
    const int height = b.bottom - b.top + 1 + 2 * ScratchMargin;
    QVarLengthArray<QPoint, OutlineStamps::MaxCorners> moved;
    for (const ScreenPoint& p : points) {
        moved.append(QPoint(p.X - b.left + ScratchMargin, p.Y - b.top + ScratchMargin));
    }
    DrawOn(scratchPainter_, kind, moved.data(), static_cast<int>(moved.size()));
    // The scratch image is blank outside a shape being learnt: each pixel is cleared as it is
    // read. Most of the shape's bounds are blank, so they are skipped two pixels at a time; the
    // pixel after an odd width is inside the scratch image and blank.
    learnt_.clear();
    bool reachesRing = false;
    const int originX = moved[0].x(), originY = moved[0].y();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = scratchBuffer_.pixels + scratchBuffer_.stride * y;
        for (int pair = 0; pair < width; pair += 2) {
            std::uint64_t two;
            std::memcpy(&two, row + pair, sizeof two);
            if (two == BlankPair) continue;
            for (int x = pair; x < pair + 2; ++x) {
                if (row[x] == Blank) continue;
                row[x] = Blank;
                reachesRing = reachesRing || x == 0 || y == 0 || x >= width - 1 || y == height - 1;
                learnt_.push_back({static_cast<std::int16_t>(x - originX),
                                   static_cast<std::int16_t>(y - originY)});
            }
        }
    }
    if (reachesRing) return std::nullopt;
    return stamps_.Keep(key, learnt_);
}

void RasterCanvas::DrawDirectly(OutlineKind kind, std::span<const ScreenPoint> points) {
    if (!painterHasPen_) outlines_.SetPenColor(penColor_);
    painterHasPen_ = true;
    if (kind == OutlineKind::Polygon) {
        outlines_.Polygon(points);
    } else {
        outlines_.Polyline(points);
    }
}

}  // namespace render

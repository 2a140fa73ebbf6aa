// The outline rasterizer against QPainter's aliased cosmetic one-pixel pen, pixel for pixel.
// The pen's rules are written down nowhere and could move between Qt versions, so every failure
// names the Qt assumptions it holds (tests/support/qt_assumptions.h) and the shape it drew. Small
// shapes are drawn exhaustively: they are the shapes of a distant landscape, whose segments are one
// to five pixels long and meet at every angle. Larger ones come from a seeded generator, so a
// failure repeats.

#include "render/raster/outline.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/qt_assumptions.h"

namespace {

using render::ScreenPoint;

enum class Stroke : std::uint8_t { Polyline, Polygon };

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;

std::string Describe(Stroke stroke, std::span<const ScreenPoint> points) {
    std::ostringstream text;
    text << (stroke == Stroke::Polygon ? "polygon" : "polyline");
    for (const ScreenPoint& p : points) text << " (" << p.X << ", " << p.Y << ")";
    return text.str();
}

// The same black picture twice: QPainter draws on one, the rasterizer on the other. Each shape
// is compared over its own area, which is cleared first, so that earlier shapes hide nothing.
class TwoPictures {
public:
    TwoPictures(int width, int height)
        : reference_(width, height, QImage::Format_RGB32),
          picture_(width, height, QImage::Format_RGB32) {
        reference_.fill(Black);
        picture_.fill(Black);
    }

    // Where the pictures of the shape first differ, or nothing when they agree.
    std::string Draw(Stroke stroke, std::span<const ScreenPoint> points) {
        const QRect area = AreaOf(points);
        Clear(area);
        DrawReference(stroke, points);
        const render::raster::PixelBuffer buffer{reinterpret_cast<std::uint32_t*>(picture_.bits()),
                                                 picture_.width(), picture_.height(),
                                                 picture_.bytesPerLine() / 4};
        if (stroke == Stroke::Polygon) {
            render::raster::StrokePolygon(buffer, points, White);
        } else {
            render::raster::StrokePolyline(buffer, points, White);
        }
        return FirstDifference(area);
    }

    // Where the whole pictures first differ, so that a pixel set far from its shape shows too.
    std::string DifferenceAnywhere() const { return FirstDifference(reference_.rect()); }

private:
    // The shape's corners and the pixel around them that a joint may reach, inside the picture.
    QRect AreaOf(std::span<const ScreenPoint> points) const {
        if (points.empty()) return {};
        QRect area(QPoint(points[0].X, points[0].Y), QSize(1, 1));
        for (const ScreenPoint& p : points) area |= QRect(QPoint(p.X, p.Y), QSize(1, 1));
        return area.adjusted(-2, -2, 2, 2) & reference_.rect();
    }

    void Clear(const QRect& area) {
        for (QImage* image : {&reference_, &picture_}) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
                std::fill(row + area.left(), row + area.right() + 1, Black);
            }
        }
    }

    void DrawReference(Stroke stroke, std::span<const ScreenPoint> points) {
        std::vector<QPoint> corners;
        for (const ScreenPoint& p : points) corners.emplace_back(p.X, p.Y);
        QPainter painter(&reference_);
        QPen pen{QColor(White)};
        pen.setWidth(1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        if (stroke == Stroke::Polygon) {
            painter.drawPolygon(corners.data(), static_cast<int>(corners.size()));
        } else {
            painter.drawPolyline(corners.data(), static_cast<int>(corners.size()));
        }
    }

    std::string FirstDifference(const QRect& area) const {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* mine = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
            const auto* qts = reinterpret_cast<const QRgb*>(reference_.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (mine[x] == qts[x]) continue;
                std::ostringstream text;
                text << x << "," << y << (mine[x] == White ? " set, not by Qt" : " left out");
                return text.str();
            }
        }
        return {};
    }

    QImage reference_;
    QImage picture_;
};

TEST(Outline, SetsThePixelsOfQtsPenForEverySmallShape) {
    struct Case {
        const char* name;
        Stroke stroke;
        int corners;       // the first at the middle of the box, the others anywhere in it
        bool returnsHome;  // a polyline that ends where it began, as outlined facets are drawn
        int box;           // the corners' positions along each axis
    };
    constexpr Case cases[] = {
        // A segment's two end caps in every direction and length.
        {"segments", Stroke::Polyline, 2, false, 13},
        // Every open turn: each joint of two directions, lengths and roundings.
        {"open polylines of three points", Stroke::Polyline, 3, false, 13},
        // Triangles as the outlined mode draws them, with the joint where the path closes.
        {"triangles that return to their start", Stroke::Polyline, 3, true, 11},
        // The same through the polygon's own outline, as filled and rendered facets have it.
        {"triangles", Stroke::Polygon, 3, false, 11},
        // Quadrilaterals, with three joints and the closing one, in both forms.
        {"quadrilaterals that return to their start", Stroke::Polyline, 4, true, 6},
        {"quadrilaterals", Stroke::Polygon, 4, false, 6},
    };
    SCOPED_TRACE(test_support::QtAssumptionTrace(test_support::QtAssumption::CosmeticOutline));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPictures pictures(c.box + 4, c.box + 4);
        std::vector<ScreenPoint> points(static_cast<std::size_t>(c.corners));
        const auto middle = static_cast<std::int16_t>(2 + c.box / 2);
        points[0] = {middle, middle};
        std::string failure;
        // Each corner after the first takes every position of the box in turn.
        const std::function<void(std::size_t)> place = [&](std::size_t corner) {
            if (!failure.empty()) return;
            if (corner == points.size()) {
                std::vector<ScreenPoint> shape = points;
                if (c.returnsHome) shape.push_back(points[0]);
                const std::string difference = pictures.Draw(c.stroke, shape);
                if (!difference.empty()) failure = Describe(c.stroke, shape) + ": " + difference;
                return;
            }
            for (std::int16_t y = 2; y < 2 + c.box; ++y) {
                for (std::int16_t x = 2; x < 2 + c.box; ++x) {
                    points[corner] = {x, y};
                    place(corner + 1);
                }
            }
        };
        place(1);
        EXPECT_EQ(failure, "");
    }
}

// A path of no points draws nothing, as Qt's does, and is never read.
TEST(Outline, DrawsNothingForAPathOfNoPoints) {
    TwoPictures pictures(4, 4);
    for (const Stroke stroke : {Stroke::Polyline, Stroke::Polygon}) {
        SCOPED_TRACE(Describe(stroke, {}));
        EXPECT_EQ(pictures.Draw(stroke, {}), "");
        EXPECT_EQ(pictures.DifferenceAnywhere(), "");
    }
}

enum class Family : std::uint8_t {
    Anywhere,   // corners anywhere in the picture, one pixel past its edges included
    Repeats,    // corners repeated and on one line, folding back over themselves
    Shallow,    // long segments of a rise of a pixel or two, whose truncated slopes fall
                // short of their upper ends
    Returning,  // as Anywhere, closed by returning to the first corner
};

class ShapeMaker {
public:
    ShapeMaker(std::uint32_t seed, int width, int height) : rng_(seed), w_(width), h_(height) {}

    std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(rng_() % n); }
    std::int32_t Between(std::int32_t lo, std::int32_t hi) { return lo + Below(hi - lo + 1); }

    std::vector<ScreenPoint> Corners(Family family, int count) {
        std::vector<ScreenPoint> points;
        ScreenPoint at = Anywhere();
        for (int i = 0; i < count; ++i) {
            switch (family) {
            case Family::Repeats:
                if (!points.empty() && Below(3) == 0) {
                    at = points[static_cast<std::size_t>(Below(static_cast<int>(points.size())))];
                } else {
                    const int k = Between(-3, 3);
                    at = Clamped(at.X + k * Between(-1, 1), at.Y + k * Between(-1, 1));
                }
                break;
            case Family::Shallow: {
                const int length = Between(1, std::max(w_, h_)) * (Below(2) ? 1 : -1);
                const int rise = Between(-2, 2);
                at = Below(2) ? Clamped(at.X + length, at.Y + rise)
                              : Clamped(at.X + rise, at.Y + length);
                break;
            }
            default:
                at = Anywhere();
            }
            points.push_back(at);
        }
        if (family == Family::Returning) points.push_back(points.front());
        return points;
    }

private:
    ScreenPoint Anywhere() { return Clamped(Between(-1, w_), Between(-1, h_)); }
    ScreenPoint Clamped(int x, int y) const {
        return {static_cast<std::int16_t>(std::clamp(x, -1, w_)),
                static_cast<std::int16_t>(std::clamp(y, -1, h_))};
    }

    std::mt19937 rng_;
    int w_, h_;
};

TEST(Outline, SetsThePixelsOfQtsPenForRandomShapes) {
    struct Case {
        const char* name;
        Family family;
        int width, height;
        int shapes;
        std::uint32_t seed;
    };
    constexpr Case cases[] = {
        // Four and five corners a few pixels apart, as at the window's size: many short
        // segments in a row, each joint's rules meeting the next one's.
        {"short segments in a row", Family::Anywhere, 6, 6, 30000, 1},
        {"short closed shapes", Family::Returning, 7, 7, 20000, 2},
        // Points on and one pixel past every edge of the smallest pictures.
        {"a picture of one pixel", Family::Anywhere, 1, 1, 2000, 3},
        {"a picture of five by four", Family::Anywhere, 5, 4, 10000, 4},
        // Longer segments at every angle.
        {"a small picture", Family::Anywhere, 64, 48, 5000, 5},
        {"closed shapes in a small picture", Family::Returning, 64, 48, 5000, 6},
        // Zero-length segments, shapes folded back on one line, and repeated corners.
        {"repeats and folds", Family::Repeats, 24, 24, 20000, 7},
        // Slopes truncated over hundreds of pixels, whose walks end a pixel off their corners.
        {"shallow full HD", Family::Shallow, 1920, 1080, 3000, 8},
        // The largest page: lines thousands of pixels long.
        {"A4 at 600 dpi", Family::Anywhere, 4961, 7016, 12, 9},
    };
    // Corners reach a pixel past the picture's edges, which Qt walks as if nothing were clipped.
    SCOPED_TRACE(test_support::QtAssumptionTrace(
        {test_support::QtAssumption::CosmeticOutline, test_support::QtAssumption::OutlineClip}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPictures pictures(c.width, c.height);
        ShapeMaker maker(c.seed, c.width, c.height);
        for (int k = 0; k < c.shapes; ++k) {
            const Stroke stroke = maker.Below(2) ? Stroke::Polyline : Stroke::Polygon;
            const std::vector<ScreenPoint> points = maker.Corners(c.family, maker.Between(1, 5));
            ASSERT_EQ(pictures.Draw(stroke, points), "")
                << "shape " << k << ": " << Describe(stroke, points);
        }
    }
}

// A small closed triangle is walked the first time its shape comes and stamped from that shape's
// pixels after, wherever it lies: whole in the picture or cut by an edge, each drawing must be
// Qt's. Each shape is drawn first in the middle, then at every place of the table.
TEST(Outline, DrawsASmallTriangleOfAShapeSeenBeforeAsQtDoes) {
    // Where the corners' box lies on an axis: a pixel past the low edge, on it, inside, on the
    // high edge, a pixel past it.
    enum class At : std::uint8_t { PastLow, OnLow, Middle, OnHigh, PastHigh };
    struct Case {
        const char* name;
        At x, y;
    };
    constexpr Case cases[] = {
        {"inside again", At::Middle, At::Middle},  // the stamp alone, nothing cut
        // On an edge: a joint's pixel a step outside the corners falls off the picture.
        {"on the left edge", At::OnLow, At::Middle},
        {"on the top edge", At::Middle, At::OnLow},
        {"on the right edge", At::OnHigh, At::Middle},
        {"on the bottom edge", At::Middle, At::OnHigh},
        // A pixel past an edge, as far out as a stroked point may lie.
        {"over the left edge", At::PastLow, At::Middle},
        {"over the top edge", At::Middle, At::PastLow},
        {"over the right edge", At::PastHigh, At::Middle},
        {"over the bottom edge", At::Middle, At::PastHigh},
        {"over the top left corner", At::PastLow, At::PastLow},
        {"over the bottom right corner", At::PastHigh, At::PastHigh},
    };
    constexpr int Width = 30, Height = 24, Span = 8;
    const auto place = [](At at, int extent, int size) {
        switch (at) {
        case At::PastLow:
            return -1;
        case At::OnLow:
            return 0;
        case At::OnHigh:
            return size - 1 - extent;
        case At::PastHigh:
            return size - extent;
        default:
            return (size - extent) / 2;
        }
    };
    SCOPED_TRACE(test_support::QtAssumptionTrace(
        {test_support::QtAssumption::CosmeticOutline, test_support::QtAssumption::OutlineClip}));
    TwoPictures pictures(Width, Height);
    std::mt19937 rng(10);
    std::uniform_int_distribution<int> offset(-Span, Span);
    for (int k = 0; k < 3000; ++k) {
        const int dx1 = offset(rng), dy1 = offset(rng), dx2 = offset(rng), dy2 = offset(rng);
        const int left = std::min({0, dx1, dx2}), top = std::min({0, dy1, dy2});
        const int width = std::max({0, dx1, dx2}) - left, height = std::max({0, dy1, dy2}) - top;
        if (width > Span || height > Span) continue;
        const Stroke stroke = k % 2 == 0 ? Stroke::Polyline : Stroke::Polygon;
        const auto pointsAt = [&](At x, At y) {
            const int ax = place(x, width, Width) - left, ay = place(y, height, Height) - top;
            const auto point = [](int px, int py) {
                return ScreenPoint{static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)};
            };
            std::vector<ScreenPoint> points{point(ax, ay), point(ax + dx1, ay + dy1),
                                            point(ax + dx2, ay + dy2)};
            if (stroke == Stroke::Polyline) points.push_back(points.front());
            return points;
        };
        const std::vector<ScreenPoint> first = pointsAt(At::Middle, At::Middle);
        ASSERT_EQ(pictures.Draw(stroke, first), "") << Describe(stroke, first);
        for (const Case& c : cases) {
            const std::vector<ScreenPoint> points = pointsAt(c.x, c.y);
            pictures.Draw(stroke, points);
            ASSERT_EQ(pictures.DifferenceAnywhere(), "")
                << c.name << ": " << Describe(stroke, points);
        }
    }
}

}  // namespace

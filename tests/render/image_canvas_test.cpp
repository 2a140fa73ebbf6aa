// The image canvas must give exactly the pixels of the picture's canvas over a plain QPainter.
// Qt's aliased rules are not written down anywhere and could move between versions, so every
// failure names the Qt assumptions it holds (tests/support/qt_assumptions.h). Shapes come from a
// seeded generator, so a failure repeats; each family stresses one way a scan converter goes
// wrong.

#include "render/qt/image_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

#include "render/colors.h"
#include "render/progress.h"
#include "render/qt/painter_canvas.h"
#include "render/qt/picture.h"
#include "render/raster/span_fill.h"
#include "render/settings.h"
#include "terrain/settings.h"
#include "tests/support/image_difference.h"
#include "tests/support/landscapes.h"
#include "tests/support/painter_picture.h"
#include "tests/support/qt_assumptions.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using render::ScreenPoint;
using test_support::QtAssumption;
using test_support::QtAssumptionTrace;

enum class Spread : std::uint8_t {
    Inside,      // corners inside the picture and on its edges
    Around,      // corners up to 40 pixels outside every edge
    Far,         // corners out to the ends of the 16-bit range, mixed with inside ones
    Degenerate,  // repeated corners and corners on one line
    Ties,        // corners on a coarse lattice: slopes of small ratios over long edges, whose
                 // crossings fall exactly on pixel centres again and again
};

constexpr std::int32_t Min16 = -32768, Max16 = 32767;

class ShapeMaker {
public:
    ShapeMaker(std::uint32_t seed, int width, int height) : rng_(seed), w_(width), h_(height) {}

    std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(rng_() % n); }
    std::int32_t Between(std::int32_t lo, std::int32_t hi) { return lo + Below(hi - lo + 1); }

    ScreenPoint Point(Spread spread) {
        switch (spread) {
        case Spread::Around:
            return Make(Between(-40, w_ + 40), Between(-40, h_ + 40));
        case Spread::Ties: {
            const std::int32_t step = Between(2, 9);
            return Make(step * Between(0, w_ / step), step * Between(0, h_ / step));
        }
        case Spread::Far:
            if (Below(2) == 0) return Make(Between(Min16, Max16), Between(Min16, Max16));
            if (Below(4) == 0) return Make(Below(2) ? Min16 : Max16, Between(0, h_));
            return Make(Between(0, w_), Between(0, h_));
        default:
            return Make(Between(0, w_), Between(0, h_));
        }
    }

    // Corners for one shape of the family.
    std::vector<ScreenPoint> Corners(Spread spread, std::size_t count) {
        std::vector<ScreenPoint> points;
        if (spread == Spread::Degenerate) {
            const ScreenPoint base = Point(Spread::Inside);
            const std::int32_t dx = Between(-3, 3), dy = Between(-3, 3);
            for (std::size_t i = 0; i < count; ++i) {
                if (!points.empty() && Below(3) == 0) {
                    points.push_back(points[static_cast<std::size_t>(
                        Below(static_cast<std::int32_t>(points.size())))]);
                    continue;
                }
                const std::int32_t k = Between(-8, 8);
                points.push_back(Make(base.X + k * dx, base.Y + k * dy));
            }
            return points;
        }
        for (std::size_t i = 0; i < count; ++i) points.push_back(Point(spread));
        return points;
    }

    std::uint32_t Colour() {
        // A palette-relative gray now and then, as rendered land has.
        if (Below(4) == 0) {
            const auto g = static_cast<std::uint32_t>(Below(256));
            return render::PaletteRelative | g << 16 | g << 8 | g;
        }
        return static_cast<std::uint32_t>(rng_()) & 0x00FFFFFF;
    }

private:
    static ScreenPoint Make(std::int32_t x, std::int32_t y) {
        return {static_cast<std::int16_t>(std::clamp(x, Min16, Max16)),
                static_cast<std::int16_t>(std::clamp(y, Min16, Max16))};
    }

    std::mt19937 rng_;
    int w_, h_;
};

std::string Describe(const char* what, std::span<const ScreenPoint> points) {
    std::ostringstream text;
    text << what;
    for (const ScreenPoint& p : points) text << " (" << p.X << ", " << p.Y << ")";
    return text.str();
}

// The same white picture twice: the image canvas on one, the picture's canvas over a plain
// QPainter on the other, both with the window's grays. Every call goes to both.
class TwoPictures {
public:
    TwoPictures(int width, int height)
        : picture_(width, height, QImage::Format_RGB32),
          reference_(Blank(picture_)),
          painter_(&reference_),
          plain_(painter_, Grays()),
          raster_(picture_, Grays()) {}

    template <typename Call>
    void Both(Call call) {
        call(raster_);
        call(plain_);
    }

    std::string FirstDifference() const {
        return test_support::FirstDifference(picture_, reference_);
    }

private:
    static QImage Blank(QImage& picture) {
        picture.fill(Qt::white);
        return picture.copy();
    }
    static std::span<const QRgb> Grays() {
        static const auto grays = render::qt::GrayPalette();
        return grays;
    }

    QImage picture_;
    QImage reference_;
    QPainter painter_;
    render::qt::PainterCanvas plain_;
    render::qt::ImageCanvas raster_;
};

// The fan's lattice: (columns + 1) x (rows + 1) corners, each moved a little at random.
std::vector<std::vector<ScreenPoint>> FanTriangles(ShapeMaker& maker, int width, int height) {
    constexpr int Columns = 6, Rows = 5;
    std::vector<ScreenPoint> lattice;
    for (int j = 0; j <= Rows; ++j) {
        for (int i = 0; i <= Columns; ++i) {
            lattice.push_back(
                {static_cast<std::int16_t>(i * width / Columns + maker.Between(-3, 3)),
                 static_cast<std::int16_t>(j * height / Rows + maker.Between(-3, 3))});
        }
    }
    const auto at = [&](int i, int j) {
        return lattice[static_cast<std::size_t>(j * (Columns + 1) + i)];
    };
    std::vector<std::vector<ScreenPoint>> triangles;
    for (int j = 0; j < Rows; ++j) {
        for (int i = 0; i < Columns; ++i) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
            triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return triangles;
}

TEST(ImageCanvas, DrawsThePaintersPixelsForRandomShapes) {
    struct Case {
        const char* name;
        Spread spread;
        int width, height;
        int shapes;
        bool eachShape;  // compare after every shape, so that a failure names it
        std::uint32_t seed;
    };
    constexpr Case cases[] = {
        // The smallest picture: every shape is clipped to one pixel or misses it.
        {"1x1", Spread::Around, 1, 1, 300, true, 1},
        // Corners on the pixel grid's edges and inside, where the centre rules decide.
        {"inside and on the edges", Spread::Inside, 23, 17, 800, true, 2},
        // Edges that enter and leave the picture on every side.
        {"around the edges", Spread::Around, 64, 48, 800, true, 3},
        // Edges from the far ends of the 16-bit range, whose slopes are steepest and shallowest.
        {"far outside", Spread::Far, 120, 90, 800, true, 4},
        // Zero-length edges, zero-area polygons and shapes folded back over themselves.
        {"degenerate and collinear", Spread::Degenerate, 40, 40, 800, true, 5},
        // Ties on pixel centres, which the rounding of a slope and of its first half decide.
        {"crossings on pixel centres", Spread::Ties, 420, 300, 1500, true, 8},
        // Long edges, where the fixed-point error of a slope adds up over a thousand rows.
        {"full HD", Spread::Inside, 1920, 1080, 60, false, 6},
        // The largest page, sparingly: a few shapes across it.
        {"A4 at 600 dpi", Spread::Around, 4961, 7016, 6, false, 7},
    };
    SCOPED_TRACE(QtAssumptionTrace(test_support::ImageCanvasAssumptions));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPictures canvases(c.width, c.height);
        ShapeMaker maker(c.seed, c.width, c.height);
        for (int k = 0; k < c.shapes; ++k) {
            canvases.Both([&, pen = maker.Colour()](render::Canvas& v) { v.SetPenColor(pen); });
            canvases.Both([&, b = maker.Colour()](render::Canvas& v) { v.SetBrushColor(b); });
            std::string shape;
            const std::int32_t kind = maker.Below(8);
            if (kind < 3) {
                std::vector<ScreenPoint> points = maker.Corners(c.spread, 2 + maker.Below(4));
                if (maker.Below(2) == 0)
                    points.push_back(points.front());  // closed, as outlines are
                shape = Describe("polyline", points);
                canvases.Both([&](render::Canvas& v) { v.Polyline(points); });
            } else if (kind < 7) {
                // Now and then more corners than the filler holds.
                const std::size_t count =
                    maker.Below(20) == 0 ? 17 + maker.Below(4) : 3 + maker.Below(3);
                const std::vector<ScreenPoint> points = maker.Corners(c.spread, count);
                shape = Describe("polygon", points);
                canvases.Both([&](render::Canvas& v) { v.Polygon(points); });
            } else {
                const ScreenPoint a = maker.Point(c.spread), b = maker.Point(c.spread);
                shape = Describe("rectangle", std::vector<ScreenPoint>{a, b});
                canvases.Both([&](render::Canvas& v) { v.FillRect(a.X, a.Y, b.X, b.Y); });
            }
            if (c.eachShape) {
                ASSERT_EQ(canvases.FirstDifference(), "") << "shape " << k << ": " << shape;
            }
        }
        EXPECT_EQ(canvases.FirstDifference(), "");
    }
}

// An outline is drawn by the canvas's own code where its corners lie within a pixel of the
// picture and by the painter, which clips it, where they reach further; the same shapes come
// back at many places, near and across every edge, on both sides of that line.
TEST(ImageCanvas, GivesAShapeTheSameOutlineWhereverItIsDrawn) {
    SCOPED_TRACE(QtAssumptionTrace({QtAssumption::OutlineClip, QtAssumption::CosmeticOutline,
                                    QtAssumption::PainterOnImageBits}));
    constexpr int Width = 90, Height = 70;
    TwoPictures canvases(Width, Height);
    ShapeMaker maker(21, 24, 18);
    for (int k = 0; k < 120; ++k) {
        std::vector<ScreenPoint> shape = maker.Corners(
            k % 3 == 0 ? Spread::Degenerate : Spread::Inside, 3 + static_cast<std::size_t>(k % 3));
        const bool polyline = k % 2 == 0;
        if (polyline && k % 4 == 0) shape.push_back(shape.front());
        canvases.Both([&, pen = maker.Colour()](render::Canvas& v) { v.SetPenColor(pen); });
        for (int copy = 0; copy < 12; ++copy) {
            const std::int16_t dx = static_cast<std::int16_t>(maker.Between(-30, Width + 5));
            const std::int16_t dy = static_cast<std::int16_t>(maker.Between(-25, Height + 5));
            std::vector<ScreenPoint> moved;
            for (const ScreenPoint& p : shape) {
                moved.push_back(
                    {static_cast<std::int16_t>(p.X + dx), static_cast<std::int16_t>(p.Y + dy)});
            }
            canvases.Both([&](render::Canvas& v) {
                if (polyline) {
                    v.Polyline(moved);
                } else {
                    v.Polygon(moved);
                }
            });
            SCOPED_TRACE(testing::Message() << "shape " << k << " copy " << copy << ": "
                                            << Describe(polyline ? "polyline" : "polygon", moved));
            ASSERT_EQ(canvases.FirstDifference(), "");
        }
    }
}

// The polygon outlines cover most of a fill's boundary, where the rounding rules decide; the
// filler alone is therefore held against Qt's fill without a pen.
TEST(FillPolygon, SetsThePixelsOfQtsAliasedFillWithoutAPen) {
    struct Case {
        const char* name;
        Spread spread;
        int width, height;
        int shapes;
        std::uint32_t seed;
    };
    constexpr Case cases[] = {
        // Every edge of the picture crossed and every pixel-centre tie of a small picture.
        {"around the edges", Spread::Around, 64, 48, 600, 11},
        // Ties over long edges, decided by the rounding of the slope and of its first half.
        {"crossings on pixel centres", Spread::Ties, 420, 300, 600, 12},
        // The far ends of the 16-bit range.
        {"far outside", Spread::Far, 300, 200, 600, 13},
        // Folded and flat polygons.
        {"degenerate and collinear", Spread::Degenerate, 40, 40, 600, 14},
    };
    SCOPED_TRACE(QtAssumptionTrace(QtAssumption::AliasedFill));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeMaker maker(c.seed, c.width, c.height);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        QImage reference(c.width, c.height, QImage::Format_RGB32);
        for (int k = 0; k < c.shapes; ++k) {
            const std::vector<ScreenPoint> points =
                maker.Corners(c.spread, 3 + static_cast<std::size_t>(maker.Below(3)));
            picture.fill(Qt::black);
            reference.fill(Qt::black);
            const render::raster::PixelBuffer buffer{
                reinterpret_cast<std::uint32_t*>(picture.bits()), c.width, c.height, c.width};
            ASSERT_TRUE(render::raster::FillPolygon(buffer, points, qRgb(255, 255, 255)));
            std::vector<QPoint> corners;
            for (const ScreenPoint& p : points) corners.emplace_back(p.X, p.Y);
            QPainter painter(&reference);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawPolygon(corners.data(), static_cast<int>(corners.size()));
            painter.end();
            ASSERT_EQ(test_support::FirstDifference(picture, reference), "")
                << Describe("polygon", points);
        }
    }
}

TEST(ImageCanvas, LeavesNoGapAndNoOverlapBetweenTrianglesThatShareEdges) {
    SCOPED_TRACE(QtAssumptionTrace({QtAssumption::AliasedFill, QtAssumption::CosmeticOutline}));
    constexpr int Width = 97, Height = 71;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "lattice seed " << seed);
        TwoPictures canvases(Width, Height);
        ShapeMaker maker(seed, Width, Height);
        // Outlines in the fill's own colour now and then, as rendered land has them.
        const bool samePen = seed % 2 == 0;
        for (const std::vector<ScreenPoint>& triangle : FanTriangles(maker, Width, Height)) {
            const std::uint32_t brush = maker.Colour();
            const std::uint32_t pen = samePen ? brush : maker.Colour();
            canvases.Both([&](render::Canvas& v) {
                v.SetPenColor(pen);
                v.SetBrushColor(brush);
                v.Polygon(triangle);
            });
        }
        EXPECT_EQ(canvases.FirstDifference(), "");
    }
}

TEST(ImageCanvas, DrawsTheSamePassesAsThePainter) {
    struct Case {
        const char* name;
        std::uint8_t plys;
        std::uint8_t mode;
        std::uint16_t seaLevel;
        void (*useColors)();
        std::int16_t width, height;
    };
    constexpr Case cases[] = {
        // Each mode at the window's size, with water and walls.
        {"outlined", 8, render::OutlinedMode, 400, render::UseScreenColors, 588, 336},
        {"filled", 8, render::FilledMode, 400, render::UseScreenColors, 588, 336},
        {"rendered", 8, render::RenderedMode, 400, render::UseScreenColors, 588, 336},
        // Dry land only, and a landscape nearly drowned.
        {"sea level 0", 7, render::RenderedMode, 0, render::UseScreenColors, 640, 480},
        {"sea level 5000", 7, render::FilledMode, 5000, render::UseScreenColors, 640, 480},
        // Every depth's first: one facet, then the coarsest grids.
        {"1 ply", 1, render::FilledMode, 100, render::UseScreenColors, 200, 150},
        {"3 plys", 3, render::RenderedMode, 100, render::UseScreenColors, 320, 240},
        // Black outlines on white fills and rendered grays.
        {"printer colours", 6, render::RenderedMode, 300, render::UsePrinterColors, 400, 300},
        // One pixel: the whole landscape lands on it.
        {"1x1", 8, render::RenderedMode, 100, render::UseScreenColors, 1, 1},
        // Full HD and the largest page, where facets are long and thin or wide.
        {"full HD", 8, render::RenderedMode, 100, render::UseScreenColors, 1920, 1080},
        {"A4 at 600 dpi", 6, render::FilledMode, 100, render::UseScreenColors, 4961, 7016},
        // Outlines alone over long edges, whose truncated slopes end a pixel off their corners.
        {"outlined full HD", 8, render::OutlinedMode, 100, render::UseScreenColors, 1920, 1080},
        {"outlined A4 at 600 dpi", 3, render::OutlinedMode, 0, render::UseScreenColors, 4961, 7016},
        {"outlined in printer colours", 6, render::OutlinedMode, 300, render::UsePrinterColors, 400,
         300},
    };
    const auto grays = render::qt::GrayPalette();
    SCOPED_TRACE(QtAssumptionTrace(test_support::ImageCanvasAssumptions));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TerrainStateGuard terrainGuard;
        test_support::RenderStateGuard renderGuard;
        terrain::SeaLevel = c.seaLevel;
        test_support::GenerateSeeded(c.plys, 17);
        render::DrawMode = c.mode;
        c.useColors();
        render::NoProgress progress;
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(Qt::black);
        // The picture as the window and the command line draw it: cleared, then the scene.
        {
            render::qt::ImageCanvas canvas(picture, grays);
            render::qt::DrawPicture(canvas, progress, {c.width, c.height});
        }
        const QImage reference = test_support::PainterPicture(picture.size(), grays);
        EXPECT_EQ(test_support::FirstDifference(picture, reference), "");
    }
}

}  // namespace

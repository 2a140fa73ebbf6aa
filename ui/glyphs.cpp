#include "ui/glyphs.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

// The icon's picture is compiled in from icons.qrc. Naming its initialiser keeps the resource
// when this file is linked from a static library; the macro must stand outside any namespace.
static void InitIconResource() { Q_INIT_RESOURCE(icons); }

namespace ui {
namespace {

// The glyphs are pixel pictures: drawn without antialiasing on a 20 x 20 grid, outlines one pixel
// wide, in the plain colours of the tool bar they sit on.

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Gray = 0xFF808080;
constexpr QRgb Silver = 0xFFC0C0C0;
constexpr QRgb Navy = 0xFF000080;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Olive = 0xFF808000;
constexpr QRgb Yellow = 0xFFFFFF00;
constexpr QRgb Lime = 0xFF00FF00;

// A filled shape with a black outline, the figure every glyph is made of.
void Shape(QPainter& painter, QRgb fill, const QPolygon& outline) {
    painter.setPen(QColor::fromRgb(Black));
    painter.setBrush(QColor::fromRgb(fill));
    painter.drawPolygon(outline);
}

// Short gray strokes standing for lines of text on a page.
void TextLines(QPainter& painter, int left, int right, int top, int bottom) {
    painter.setPen(QColor::fromRgb(Gray));
    for (int y = top; y <= bottom; y += 2) painter.drawLine(left, y, right, y);
}

void PaintNewPage(QPainter& painter) {
    Shape(painter, White, QPolygon({{4, 1}, {12, 1}, {15, 4}, {15, 18}, {4, 18}}));
    painter.drawPolyline(QPolygon({{12, 1}, {12, 4}, {15, 4}}));
}

void PaintOpenFolder(QPainter& painter) {
    Shape(painter, Olive, QPolygon({{1, 4}, {6, 4}, {8, 6}, {15, 6}, {15, 16}, {1, 16}}));
    // The front flap leans forward, which is what makes the folder read as open.
    Shape(painter, Yellow, QPolygon({{5, 9}, {19, 9}, {15, 16}, {1, 16}}));
}

void PaintDiskette(QPainter& painter) {
    Shape(painter, Navy, QPolygon({{2, 2}, {16, 2}, {18, 4}, {18, 18}, {2, 18}}));
    Shape(painter, Silver, QPolygon(QRect(6, 2, 8, 6)));
    painter.fillRect(QRect(10, 3, 2, 4), QColor::fromRgb(Navy));
    Shape(painter, White, QPolygon(QRect(5, 11, 10, 7)));
    TextLines(painter, 7, 12, 13, 15);
}

void PaintPrinter(QPainter& painter) {
    Shape(painter, White, QPolygon(QRect(5, 1, 9, 8)));
    Shape(painter, Silver, QPolygon({{3, 8}, {16, 8}, {18, 11}, {18, 15}, {1, 15}, {1, 11}}));
    painter.fillRect(QRect(15, 12, 2, 1), QColor::fromRgb(Lime));
    // The printed sheet comes out at the front.
    Shape(painter, White, QPolygon(QRect(4, 13, 11, 5)));
    TextLines(painter, 6, 12, 15, 17);
}

void PaintTwoPages(QPainter& painter) {
    Shape(painter, White, QPolygon(QRect(2, 1, 9, 12)));
    TextLines(painter, 4, 8, 3, 7);
    Shape(painter, White, QPolygon(QRect(8, 6, 9, 12)));
    TextLines(painter, 10, 14, 8, 16);
}

void PaintInformation(QPainter& painter) {
    painter.setPen(QColor::fromRgb(Navy));
    painter.setBrush(QColor::fromRgb(Blue));
    painter.drawEllipse(QRect(1, 1, 17, 17));
    const QColor letter = QColor::fromRgb(White);
    painter.fillRect(QRect(9, 4, 2, 2), letter);
    painter.fillRect(QRect(9, 8, 2, 6), letter);
    painter.fillRect(QRect(8, 14, 4, 1), letter);
}

using GlyphPainter = void (*)(QPainter&);

// One painter per ToolGlyphKind, in the enumeration's order.
constexpr std::array<GlyphPainter, 6> GlyphPainters{
    PaintNewPage, PaintOpenFolder, PaintDiskette, PaintPrinter, PaintTwoPages, PaintInformation};

QImage NormalGlyph(ToolGlyphKind kind) {
    QImage image(GlyphSize, GlyphSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    GlyphPainters.at(static_cast<std::size_t>(kind))(painter);
    return image;
}

// A disabled button's glyph: the dark parts of the picture become a gray shape embossed by a
// white copy one pixel down and to the right; the light parts vanish.
QImage DisabledGlyph(const QImage& normal) {
    QImage image(normal.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const auto dark = [&normal](int x, int y) {
        const QRgb pixel = normal.pixel(x, y);
        return qAlpha(pixel) != 0 && qGray(pixel) < 128;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (dark(x, y)) {
                image.setPixel(x, y, Gray);
            } else if (x > 0 && y > 0 && dark(x - 1, y - 1)) {
                image.setPixel(x, y, White);
            }
        }
    }
    return image;
}

}  // namespace

QIcon ToolGlyph(ToolGlyphKind kind) {
    const QImage normal = NormalGlyph(kind);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(DisabledGlyph(normal)), QIcon::Disabled);
    return icon;
}

namespace {

constexpr QLatin1String VarnelloIconFile(":/icons/varnello.svg");

// A renderer of a scalable picture among the resources, with icons.qrc, where the program's own
// icon is, made ready first.
QSvgRenderer* MakeIconRenderer(const QString& file) {
    static const bool resourceReady = (InitIconResource(), true);
    Q_UNUSED(resourceReady);
    return new QSvgRenderer(file);
}

QImage RenderIcon(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Renders the icon's picture at a size only when the platform asks for it: rendering every size
// at start-up would cost more than the window's first picture. The window asks for every size it
// is offered as it is first shown, twice, so the picture is read once and each size kept once
// drawn; it is offered at the sizes a title bar and a task bar show, up to WindowIconSize, while
// larger pictures come from the installed theme. Done here rather than through Qt's SVG icon
// plug-in, so that the program needs no plug-in its package would not name.
class VarnelloIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->drawImage(rect, Render(std::max(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return QPixmap::fromImage(Render(std::max(size.width(), size.height())));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : VarnelloIconSizes) {
            if (size <= WindowIconSize) sizes.append(QSize(size, size));
        }
        return sizes;
    }
    QIconEngine* clone() const override { return new VarnelloIconEngine; }

private:
    const QImage& Render(int size) {
        const auto kept = std::find_if(drawn_.begin(), drawn_.end(), [size](const QImage& image) {
            return image.width() == size;
        });
        if (kept != drawn_.end()) return *kept;
        if (!renderer_) renderer_.reset(MakeIconRenderer(VarnelloIconFile));
        return drawn_.emplace_back(RenderIcon(*renderer_, size));
    }

    std::unique_ptr<QSvgRenderer> renderer_;
    std::vector<QImage> drawn_;  // one of each size asked for
};

}  // namespace

QImage VarnelloIconImage(int size) { return SvgIconImage(VarnelloIconFile, size); }

QImage SvgIconImage(const QString& file, int size) {
    const std::unique_ptr<QSvgRenderer> renderer(MakeIconRenderer(file));
    return RenderIcon(*renderer, size);
}

QIcon VarnelloIcon() { return QIcon(new VarnelloIconEngine); }

}  // namespace ui

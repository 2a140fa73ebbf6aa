#include "render/qt/picture.h"

#include <QGuiApplication>
#include <QPalette>

#include "render/projection.h"

namespace render {
namespace {

constexpr TColor Black = 0x00000000;

}  // namespace

std::array<QRgb, GrayCount> GrayPalette() {
    std::array<QRgb, GrayCount> grays{};
    for (std::size_t k = 0; k < grays.size(); ++k) {
        const int level = static_cast<int>(4 * k + 3);
        grays[k] = qRgb(level, level, level);
    }
    return grays;
}

TColor ButtonFaceColor() {
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    return static_cast<TColor>(face.red()) | static_cast<TColor>(face.green()) << 8 |
           static_cast<TColor>(face.blue()) << 16;
}

void ClearToButtonFace(Canvas& canvas) {
    const TColor face = ButtonFaceColor();
    canvas.SetPenColor(face);
    canvas.SetBrushColor(face);
    canvas.SetSolidBrush();
    canvas.FillRect(0, 0, OutputWidth, OutputHeight);
    canvas.SetPenColor(Black);
}

}  // namespace render

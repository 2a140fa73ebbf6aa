/*
 * Clears a canvas, runs the caller's hook, then draws the scene. The background is worked out at
 * each clear from the colour sets then in force, so choose those first.
 */
#include "render/qt/picture.h"

#include <QGuiApplication>
#include <QPalette>

#include "render/colors.h"
#include "render/pass.h"

namespace render::qt {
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
    // QGuiApplication::palette() without an application is a fallback of Qt's own, another gray
    // than any platform's.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return OffscreenButtonFace;
    }
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    // Red goes in the lowest byte, the reverse of QRgb: red 1, green 2, blue 3 gives 0x00030201.
    return static_cast<TColor>(face.red()) | static_cast<TColor>(face.green()) << 8 |
           static_cast<TColor>(face.blue()) << 16;
}

TColor BackgroundColor() {
    // One set that differs is enough to bring back the button face.
    const bool printerColors =
        LandColors == PrinterLand && WaterColors == PrinterWater && WallColors == PrinterWall;
    return printerColors ? PaperColor : ButtonFaceColor();
}

void ClearToBackground(Canvas& canvas, PictureSize cleared) {
    const TColor background = BackgroundColor();
    canvas.SetPenColor(background);
    canvas.SetBrushColor(background);
    canvas.SetSolidBrush();
    canvas.FillRect(0, 0, cleared.width, cleared.height);
    // The brush keeps the background colour.
    canvas.SetPenColor(Black);
}

void DrawPicture(Canvas& canvas, Progress& progress, PictureSize size, PictureSize cleared,
                 const std::function<void()>& beforeScene) {
    ClearToBackground(canvas, cleared);
    // An empty function would throw std::bad_function_call here, with the canvas already cleared.
    beforeScene();
    // Height goes first, unlike in PictureSize; both have one type, so a swap would still compile.
    DrawScene(canvas, progress, size.height, size.width);
}

}  // namespace render::qt

#pragma once
// What the window and the command line share to make a picture: the 64-gray palette that the
// picture's grays are matched against, and the steps of a picture, a clear in its background
// colour and then the scene.

#include <QRgb>
#include <array>
#include <cstdint>
#include <functional>

#include "render/canvas.h"
#include "render/progress.h"

namespace render::qt {

inline constexpr std::size_t GrayCount = 64;

// Entry k is the gray 4k + 3: 3, 7, ... 255.
std::array<QRgb, GrayCount> GrayPalette();

// The button colour of the offscreen platform's palette, #efefef: the Qt assumption "offscreen
// button face" (tests/support/qt_assumptions.h).
inline constexpr TColor OffscreenButtonFace = 0x00EFEFEF;

// The button colour of the application's palette (QPalette::Button), read from the running
// QGuiApplication so that a picture matches the window it is shown in. Without an application
// there is no palette to read, and the colour is OffscreenButtonFace: a program that draws
// without one must stand where the offscreen platform would (cli/output.h, GuiSession).
TColor ButtonFaceColor();

// A size in pixels, or how far from (0, 0) a clear reaches.
struct PictureSize {
    std::int16_t width;
    std::int16_t height;
};

// White, the paper's colour, which the printer colours are made for.
inline constexpr TColor PaperColor = 0x00FFFFFF;

// The colour a picture is cleared to: PaperColor while the printer colours are in force, so that
// such a picture looks as the printed page does, else the button face.
TColor BackgroundColor();

// Pen and brush in the background colour, a solid brush, the rectangle from (0, 0) to cleared
// filled, then the pen set to black: the picture emptied before its scene is drawn.
void ClearToBackground(Canvas& canvas, PictureSize cleared);

// One picture of the landscape in the colour set and mode in force: the canvas cleared to the
// background as far as cleared, then beforeScene, then the scene at size (DrawScene, which sets
// the output size). EAbortedDrawing passes through and leaves what was drawn on the canvas.
//
// The window's bitmap may hold more than its new picture (after a print the output size is the
// page's), so its pass clears to the output size of the latest resize or pass, and it lets
// events in before the scene. A picture on a surface of its own clears just its size.
void DrawPicture(Canvas& canvas, Progress& progress, PictureSize size, PictureSize cleared,
                 const std::function<void()>& beforeScene);

inline void DrawPicture(Canvas& canvas, Progress& progress, PictureSize size) {
    DrawPicture(canvas, progress, size, size, [] {});
}

}  // namespace render::qt

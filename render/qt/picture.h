#pragma once
// What the window and the command line share to make a picture: the 64-gray palette that the
// picture's grays are matched against, and the clear in the button-face colour before a pass.

#include <QRgb>
#include <array>

#include "render/canvas.h"

namespace render {

inline constexpr std::size_t GrayCount = 64;

// Entry k is the gray 4k + 3: 3, 7, ... 255.
std::array<QRgb, GrayCount> GrayPalette();

// The button colour of the application's palette (QPalette::Button). Read from the running
// QGuiApplication, so a picture matches the window it is shown in; on the offscreen platform,
// which the command line uses, that is Qt's default light gray 0xEFEFEF.
TColor ButtonFaceColor();

// Pen and brush in the button-face colour, a solid brush, the rectangle from (0, 0) to
// (OutputWidth, OutputHeight) filled, then the pen set to black: the picture emptied before a
// screen pass, which then sets the output size afresh.
void ClearToButtonFace(Canvas& canvas);

}  // namespace render

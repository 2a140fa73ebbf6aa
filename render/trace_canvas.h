#pragma once
// A canvas that writes each drawing operation of a pass as one line of text, for tests, for
// diagnosis and for anyone who checks or post-processes a picture:
//
//   pen 0x0000FF00                     colours as 0x and eight upper-case hex digits
//   brush 0x02505050
//   polyline 344,392 523,206 55,221 344,392
//   polygon 344,392 523,206 55,221     screen points as X,Y in decimal
//
// Fields are separated by one space. The solid brush and rectangle fills write nothing.

#include <ostream>
#include <string_view>

#include "render/canvas.h"

namespace render {

class TraceCanvas final : public Canvas {
public:
    explicit TraceCanvas(std::ostream& out) : out_(out) {}

    void SetPenColor(TColor color) override;
    void SetBrushColor(TColor color) override;
    void SetSolidBrush() override {}
    void Polyline(std::span<const ScreenPoint> points) override;
    void Polygon(std::span<const ScreenPoint> points) override;
    void FillRect(int, int, int, int) override {}

private:
    void WriteColor(std::string_view operation, TColor color);
    void WritePoints(std::string_view operation, std::span<const ScreenPoint> points);

    std::ostream& out_;
};

}  // namespace render

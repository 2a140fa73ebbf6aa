/*
 * Turns each drawing call into one line of text on the caller's stream. The two colour setters
 * share WriteColor and the two point lists share WritePoints, so within each pair the lines differ
 * only in their first word.
 */
#include "render/trace_canvas.h"

#include <array>
#include <charconv>
#include <string_view>

namespace render {
namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

}  // namespace

void TraceCanvas::SetPenColor(TColor color) { WriteColor("pen", color); }

void TraceCanvas::SetBrushColor(TColor color) { WriteColor("brush", color); }

void TraceCanvas::Polyline(std::span<const ScreenPoint> points) { WritePoints("polyline", points); }

void TraceCanvas::Polygon(std::span<const ScreenPoint> points) { WritePoints("polygon", points); }

void TraceCanvas::WriteColor(std::string_view operation, TColor color) {
    std::array<char, 10> hex{'0', 'x'};
    // Fills from the last character back, lowest nibble first: for 0x0000FF00, i = 2 puts an F in
    // hex[7].
    for (std::size_t i = 0; i < 8; ++i) hex[9 - i] = HexDigits[(color >> (4 * i)) & 0xF];
    out_ << operation << ' ' << std::string_view(hex.data(), hex.size()) << '\n';
}

void TraceCanvas::WritePoints(std::string_view operation, std::span<const ScreenPoint> points) {
    out_ << operation;
    for (const ScreenPoint& p : points) {
        // " -32768,-32768" is the longest a point can be.
        std::array<char, 14> text{' '};
        char* end = std::to_chars(text.data() + 1, text.data() + text.size(), p.X).ptr;
        *end++ = ',';
        end = std::to_chars(end, text.data() + text.size(), p.Y).ptr;
        // The array has no terminator, so the length comes from end.
        out_.write(text.data(), end - text.data());
    }
    out_ << '\n';
}

}  // namespace render

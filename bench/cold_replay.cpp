// The plain Qt side of a cold pass: one replay of a pass's operations into QPainter, in a fresh
// process, as the command line's --time measures its own first pass. The operations come from
// the pass's trace (varnello-cli --trace) and are turned into Qt's pens, brushes and points, with
// the grays matched to the picture's palette, before the clock starts; the image is cleared
// first, as the command line clears its picture, and a painter is begun on it. Like the command
// line's pictures on the offscreen platform, it starts no Qt application. Then the operations are
// played once, and the time is printed on the steady clock as "replay MS", as --time prints
// "pass MS". scripts/pass-cold.sh runs it beside the command line.
//   cold_replay TRACE WIDTHxHEIGHT

#include <QImage>
#include <QPainter>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "render/qt/painter_canvas.h"
#include "render/qt/picture.h"
#include "tests/support/painter_replay.h"
#include "tests/support/recording_canvas.h"

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// A colour as the trace writes it, 0x and eight hex digits.
bool ParseColor(std::string_view text, render::TColor& color) {
    return text.size() == 10 && text.substr(0, 2) == "0x" && ParseNumber(text.substr(2), color, 16);
}

// "X,Y" into a screen point.
bool ParsePoint(std::string_view text, render::ScreenPoint& point) {
    const std::size_t comma = text.find(',');
    int x = 0, y = 0;
    if (comma == std::string_view::npos || !ParseNumber(text.substr(0, comma), x) ||
        !ParseNumber(text.substr(comma + 1), y)) {
        return false;
    }
    point = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    return true;
}

// The trace's operations, in order, on recording; false at the first line that is none.
bool ReadTrace(std::istream& in, test_support::RecordingCanvas& recording, std::string& why) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string operation, field;
        fields >> operation;
        bool valid = true;
        std::vector<render::ScreenPoint> points;
        render::TColor color = 0;
        if (operation == "pen" || operation == "brush") {
            valid = fields >> field && ParseColor(field, color) && !(fields >> field);
        } else {
            render::ScreenPoint point{};
            while (valid && fields >> field) {
                valid = ParsePoint(field, point);
                points.push_back(point);
            }
        }
        if (!valid) {
            why = "line " + std::to_string(number) + " is no drawing operation";
            return false;
        }
        if (operation == "pen") {
            recording.SetPenColor(color);
        } else if (operation == "brush") {
            recording.SetBrushColor(color);
        } else if (operation == "polyline") {
            recording.Polyline(points);
        } else if (operation == "polygon") {
            recording.Polygon(points);
        } else {
            why = "line " + std::to_string(number) + " is no drawing operation";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    const std::string_view size = argc == 3 ? argv[2] : "";
    const std::size_t x = size.find('x');
    if (x == std::string_view::npos || !ParseNumber(size.substr(0, x), width) ||
        !ParseNumber(size.substr(x + 1), height) || width < 1 || height < 1) {
        std::cerr << "usage: cold_replay TRACE WIDTHxHEIGHT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    test_support::RecordingCanvas recording;
    std::string why = "cannot read it";
    if (!in || !ReadTrace(in, recording, why)) {
        std::cerr << "cold_replay: " << argv[1] << ": " << why << '\n';
        return 1;
    }
    QImage image(width, height, QImage::Format_RGB32);
    const auto grays = render::qt::GrayPalette();
    QPainter painter(&image);
    const render::qt::PainterCanvas colours(painter, grays);
    image.fill(colours.Rgb(render::qt::BackgroundColor()));
    const test_support::PainterReplay replay(recording, colours);
    const auto start = std::chrono::steady_clock::now();
    replay.Play(painter);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::cout << "replay " << took.count() << '\n';
    return 0;
}

#pragma once
// Grids built for the render tests, and the shapes of a recorded pass with their colours.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "render/colors.h"
#include "render/projection.h"
#include "render/settings.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "tests/support/recording_canvas.h"

namespace render {

inline void PrintTo(const ScreenPoint& p, std::ostream* out) {
    *out << "(" << p.X << ", " << p.Y << ")";
}

}  // namespace render

namespace render_test {

// Makes a grid of the given depth (Plys too) and stores vertexAt(address) at every address.
template <typename VertexAt>
void FillGrid(std::uint8_t depth, VertexAt vertexAt) {
    terrain::Plys = depth;
    terrain::NewTerrain();
    const int n = terrain::GridSize;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; i + j <= n; ++j) {
            const terrain::TVertexAddr a = terrain::MakeAddr(i, j, n - i - j);
            terrain::PutVertex(a, vertexAt(a));
        }
    }
}

// A vertex whose projection names its address: with Y = 0 and a 5000 x 5000 output the screen
// point is (X, 5000 - Z) exactly, so X = 200 I + J and Z = 200 + K can be read back. Every such
// vertex lies above a sea level of 100.
inline terrain::TVertex Labelled(const terrain::TVertexAddr& a) {
    return terrain::MakeVertex(static_cast<std::int16_t>(200 * a.I + a.J), 0,
                               static_cast<std::int16_t>(200 + a.K));
}
inline constexpr std::int16_t LabelledOutput = 5000;

inline terrain::TVertexAddr AddressOf(render::ScreenPoint p) {
    return terrain::MakeAddr(p.X / 200, p.X % 200, 4800 - p.Y);
}

// A shape as drawn: its points and the pen and brush in force when it was drawn (no brush for an
// outline).
struct DrawnShape {
    render::TColor pen;
    std::optional<render::TColor> brush;
    std::vector<render::ScreenPoint> points;
    friend bool operator==(const DrawnShape&, const DrawnShape&) = default;
};

inline std::vector<DrawnShape> DrawnShapes(const test_support::RecordingCanvas& canvas) {
    using Kind = test_support::CanvasOp::Kind;
    std::vector<DrawnShape> shapes;
    render::TColor pen = 0, brush = 0;
    for (const test_support::CanvasOp& op : canvas.ops) {
        if (op.kind == Kind::Pen) pen = op.color;
        if (op.kind == Kind::Brush) brush = op.color;
        if (op.kind == Kind::Polyline) shapes.push_back({pen, std::nullopt, op.points});
        if (op.kind == Kind::Polygon) shapes.push_back({pen, brush, op.points});
    }
    return shapes;
}

// The shape DrawPolygon draws for these world points in the current mode: closed back to the
// first point in outlined mode, filled otherwise.
inline DrawnShape Expected(const render::TColorPair& pair, std::vector<terrain::TVertex> corners) {
    DrawnShape shape{pair.Pen, std::nullopt, {}};
    for (const terrain::TVertex& v : corners) shape.points.push_back(render::Project(v));
    if (render::DrawMode == render::OutlinedMode) {
        shape.points.push_back(shape.points.front());
    } else {
        shape.brush = pair.Brush;
    }
    return shape;
}

inline std::ostream& operator<<(std::ostream& out, const DrawnShape& s) {
    out << "pen " << std::hex << s.pen;
    if (s.brush) out << " brush " << *s.brush;
    out << std::dec;
    for (const render::ScreenPoint& p : s.points) out << " " << p.X << "," << p.Y;
    return out;
}

}  // namespace render_test

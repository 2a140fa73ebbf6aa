#pragma once
// A canvas and a progress sink that remember what a pass did, so tests can compare the
// operations.

#include <cstdint>
#include <vector>

#include "render/canvas.h"
#include "render/progress.h"

namespace test_support {

struct CanvasOp {
    enum class Kind : std::uint8_t { Pen, Brush, SolidBrush, Polyline, Polygon, FillRect };
    Kind kind;
    render::TColor color = 0;                 // Pen and Brush
    std::vector<render::ScreenPoint> points;  // Polyline and Polygon; FillRect as two corners
};

class RecordingCanvas final : public render::Canvas {
public:
    void SetPenColor(render::TColor color) override {
        ops.push_back({CanvasOp::Kind::Pen, color, {}});
    }
    void SetBrushColor(render::TColor color) override {
        ops.push_back({CanvasOp::Kind::Brush, color, {}});
    }
    void SetSolidBrush() override { ops.push_back({CanvasOp::Kind::SolidBrush, 0, {}}); }
    void Polyline(std::span<const render::ScreenPoint> points) override {
        ops.push_back({CanvasOp::Kind::Polyline, 0, {points.begin(), points.end()}});
    }
    void Polygon(std::span<const render::ScreenPoint> points) override {
        ops.push_back({CanvasOp::Kind::Polygon, 0, {points.begin(), points.end()}});
    }
    void FillRect(int left, int top, int right, int bottom) override {
        const auto corner = [](int x, int y) {
            return render::ScreenPoint{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        };
        ops.push_back({CanvasOp::Kind::FillRect, 0, {corner(left, top), corner(right, bottom)}});
    }

    // The polylines and polygons alone, in order.
    std::vector<std::vector<render::ScreenPoint>> Shapes() const {
        std::vector<std::vector<render::ScreenPoint>> shapes;
        for (const CanvasOp& op : ops) {
            if (op.kind == CanvasOp::Kind::Polyline || op.kind == CanvasOp::Kind::Polygon) {
                shapes.push_back(op.points);
            }
        }
        return shapes;
    }

    std::vector<CanvasOp> ops;
};

// Each StepProgress with the number of canvas operations made before it.
class RecordingProgress final : public render::Progress {
public:
    explicit RecordingProgress(const RecordingCanvas* canvas = nullptr) : canvas_(canvas) {}
    void StepProgress(std::uint16_t count) override {
        steps.push_back({count, canvas_ ? canvas_->ops.size() : 0});
    }

    struct Step {
        std::uint16_t count;
        std::size_t opsBefore;
    };
    std::vector<Step> steps;

private:
    const RecordingCanvas* canvas_;
};

}  // namespace test_support

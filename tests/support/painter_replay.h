#pragma once
// The operations of a recorded pass, turned once into Qt's own pens, brushes and points and then
// played straight into a QPainter: the plain Qt drawing of exactly the shapes of that pass. The
// benchmarks measure the picture's canvas against it, and a test compares the two pixel by pixel.

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <utility>
#include <vector>

#include "render/qt/painter_canvas.h"
#include "tests/support/recording_canvas.h"

namespace test_support {

// The pen the picture's outlines were first drawn with: one pixel wide on any device.
inline QPen PlainPen(const QColor& color) {
    QPen pen(color);
    pen.setWidth(1);
    pen.setCosmetic(true);
    return pen;
}

class PainterReplay {
public:
    using PenMaker = QPen (*)(const QColor&);

    // Colours are turned into Qt's as canvas turns them, so its palette decides the grays; the
    // brush keeps its style from one operation to the next, as a painter's does.
    PainterReplay(const RecordingCanvas& recording, const render::qt::PainterCanvas& canvas,
                  PenMaker makePen = PlainPen) {
        QBrush brush(Qt::white, Qt::SolidPattern);
        for (const CanvasOp& op : recording.ops) {
            QtOp q{op.kind, {}, {}, {}};
            switch (op.kind) {
            case CanvasOp::Kind::Pen:
                q.pen = makePen(QColor(canvas.Rgb(op.color)));
                break;
            case CanvasOp::Kind::Brush:
                brush.setColor(QColor(canvas.Rgb(op.color)));
                q.brush = brush;
                break;
            case CanvasOp::Kind::SolidBrush:
                brush.setStyle(Qt::SolidPattern);
                q.brush = brush;
                break;
            case CanvasOp::Kind::Polyline:
            case CanvasOp::Kind::Polygon:
            case CanvasOp::Kind::FillRect:
                for (const render::ScreenPoint& p : op.points) q.points.emplace_back(p.X, p.Y);
                break;
            }
            ops_.push_back(std::move(q));
        }
        start_ = makePen(Qt::black);
    }

    // Draws every operation, starting from a black pen and a solid white brush, as a fresh
    // canvas does; antialiasing stays off.
    void Play(QPainter& painter) const {
        painter.setPen(start_);
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        for (const QtOp& op : ops_) {
            switch (op.kind) {
            case CanvasOp::Kind::Pen:
                painter.setPen(op.pen);
                break;
            case CanvasOp::Kind::Brush:
            case CanvasOp::Kind::SolidBrush:
                painter.setBrush(op.brush);
                break;
            case CanvasOp::Kind::Polyline:
                painter.drawPolyline(op.points.data(), static_cast<int>(op.points.size()));
                break;
            case CanvasOp::Kind::Polygon:
                painter.drawPolygon(op.points.data(), static_cast<int>(op.points.size()));
                break;
            case CanvasOp::Kind::FillRect:
                painter.fillRect(QRect(op.points[0], op.points[1] - QPoint(1, 1)), painter.brush());
                break;
            }
        }
    }

private:
    struct QtOp {
        CanvasOp::Kind kind;
        QPen pen;
        QBrush brush;
        std::vector<QPoint> points;
    };

    std::vector<QtOp> ops_;
    QPen start_;
};

}  // namespace test_support

// Qt's aliased cosmetic pen, rule by rule; the rules were found by comparing with QPainter's
// pixels over every small shape and many large ones, and the differential test holds them to it.
//
// Each segment is walked along its major axis (x where |dx| >= |dy|) from its lower end, one
// pixel a step. Its 16.16 slope is the exact quotient truncated toward zero; the minor
// coordinate starts at the lower end, half a slope further where the slope is positive (rounded
// up where that end starts the stroke afresh, down where it continues it), and rounds down. A
// segment covers its lower end up to, but not including, its upper end; an open polyline's ends add
// their end pixels. Where two segments meet, the previous one's direction and the last pixel
// drawn decide what the joint adds: a turn back along the same axis draws the joint pixel, and
// a corner draws it where the pixels on either side would not touch. Nearly axis-aligned
// segments (slope under 1/4) are held to touch along a side, not only at a corner, so that
// squares come out square. A closed polyline has no ends: its first segment continues from the
// last, and the joint where they meet is settled after the last one.
//
//      # # # . . .    (0, 0) to (5, 2): a slope of 0.4 truncated to 26214 / 65536, so that the
//      . . . # # .    minor coordinate is 0.2, 0.6, 0.99998, 1.4, 1.8 and 2.2 at the six steps,
//      . . . . . o    rounded down; the upper end's pixel, o, is the next segment's, unless the
//                     polyline ends there

#include "render/raster/outline.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "render/raster/fixed_point.h"

namespace render::raster {
namespace {

constexpr Fixed AxisAlignedSlope = One / 4;  // slopes below this lean less than a quarter pixel

struct Pixel {
    std::int32_t x;
    std::int32_t y;
    friend constexpr bool operator==(const Pixel&, const Pixel&) = default;
};

bool TouchAtSide(Pixel a, Pixel b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) <= 1; }
bool TouchAtAll(Pixel a, Pixel b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

// A segment as its walk sees it: along the major axis from the lower end lo to the upper end hi,
// the start of its minor coordinate settled once the segment before it is known.
struct Line {
    bool xMajor;
    bool backward;  // the polyline runs from hi to lo
    std::int32_t lo;
    std::int32_t hi;
    std::int32_t minorAtLo;
    Fixed slope;    // change of the minor coordinate per step
    Fixed minorLo;  // the walk's minor coordinate at lo: minorAtLo and the start of the walk

    bool Empty() const { return lo == hi; }
    bool AxisAligned() const { return slope > -AxisAlignedSlope && slope < AxisAlignedSlope; }
    std::int32_t MajorOf(Pixel p) const { return xMajor ? p.x : p.y; }

    Fixed MinorAt(std::int32_t major) const { return minorLo + Fixed{major - lo} * slope; }
    Pixel PixelOf(std::int32_t major, Fixed minor) const {
        const auto rounded = static_cast<std::int32_t>(minor >> FractionBits);
        return xMajor ? Pixel{major, rounded} : Pixel{rounded, major};
    }
    Pixel At(std::int32_t major) const { return PixelOf(major, MinorAt(major)); }
};

// What the segment after a line needs of it. Kept apart from the line, so that passing it on
// copies three flags and not a line just written.
struct Direction {
    bool xMajor;
    bool backward;
    bool axisAligned;

    bool Along(const Line& line) const { return xMajor == line.xMajor; }
};

Direction DirectionOf(const Line& line) { return {line.xMajor, line.backward, line.AxisAligned()}; }

// The segment's axis, direction and ends; its slope and walk are left at zero.
Line OrientedLine(ScreenPoint from, ScreenPoint to) {
    const bool xMajor = std::abs(to.X - from.X) >= std::abs(to.Y - from.Y);
    const std::int32_t major0 = xMajor ? from.X : from.Y, minor0 = xMajor ? from.Y : from.X;
    const std::int32_t major1 = xMajor ? to.X : to.Y, minor1 = xMajor ? to.Y : to.X;
    const bool backward = major1 < major0;
    return {xMajor,
            backward,
            backward ? major1 : major0,
            backward ? major0 : major1,
            backward ? minor1 : minor0,
            0,
            0};
}

// Declared inline, as JointOf is: GCC keeps both out of the walk's loop otherwise, and their
// calls then cost a small triangle's stroke a tenth of its time.
inline Line LineBetween(ScreenPoint from, ScreenPoint to) {
    Line line = OrientedLine(from, to);
    const ScreenPoint upper = line.backward ? from : to;
    const std::int32_t minorAtHi = line.xMajor ? upper.Y : upper.X;
    line.slope = line.Empty() ? 0 : SlopeOf(minorAtHi - line.minorAtLo, line.hi - line.lo);
    return line;
}

// Half a positive slope, rounded up where the lower end starts the stroke afresh; nothing for a
// slope of zero or below.
Fixed StartOf(Fixed slope, bool freshStart) {
    return std::max<Fixed>((slope + Fixed{freshStart}) >> 1, 0);
}

// Whether pixels a and b leave a gap between two segments that meet: they do not touch, or,
// where both segments are nearly axis-aligned, they touch only at a corner.
bool LeavesGap(Direction previous, const Line& next, Pixel a, Pixel b) {
    return !TouchAtAll(a, b) || (previous.axisAligned && next.AxisAligned() && !TouchAtSide(a, b));
}

// What a joint adds to the walk of the segment after it.
struct Joint {
    std::int32_t fromHi = 0;  // pixels from hi on: none, hi, or hi and the one past it
    bool beforeLo = false;    // the pixel one step before lo
    bool corner = false;      // hi is drawn to close a corner
};

// The joint from previous into line, the last pixel drawn being last.
inline Joint JointOf(Direction previous, const Line& line, Pixel last) {
    Joint joint;
    if (!previous.backward && line.backward) {
        if (previous.Along(line)) {
            joint.fromHi = LeavesGap(previous, line, last, line.At(line.hi)) ? 2 : 1;
        } else if (LeavesGap(previous, line, last, line.At(line.hi - 1))) {
            joint.fromHi = 1;
            joint.corner = true;
        }
    }
    if (previous.backward && line.backward && !previous.Along(line) && previous.axisAligned &&
        line.AxisAligned()) {
        joint.fromHi = 1;
    }
    if (!previous.backward && !line.backward && !previous.Along(line) && previous.axisAligned &&
        line.AxisAligned() && !TouchAtSide(last, line.At(line.lo))) {
        joint.beforeLo = true;
    }
    return joint;
}

// A forward step of one pixel after a backward segment whose last pixel is that step's only
// pixel draws the step's other end instead, and leaves the last pixel as it was.
bool RepeatsLastPixel(Direction previous, const Line& line, Pixel last) {
    return previous.backward && !line.backward && line.hi - line.lo == 1 &&
           line.At(line.lo) == last;
}

// Sets the pen's pixels, leaving out those outside the buffer.
class Plotter {
public:
    Plotter(const PixelBuffer& buffer, std::uint32_t pixel) : buffer_(buffer), pixel_(pixel) {}

    void Plot(Pixel p) {
        if (static_cast<std::uint32_t>(p.x) >= static_cast<std::uint32_t>(buffer_.width) ||
            static_cast<std::uint32_t>(p.y) >= static_cast<std::uint32_t>(buffer_.height)) {
            return;
        }
        buffer_.pixels[buffer_.stride * p.y + p.x] = pixel_;
    }

private:
    const PixelBuffer& buffer_;
    std::uint32_t pixel_;
};

// The line's pixels from major coordinate from to to, inclusive.
template <typename Sink>
void PlotWalk(Sink& sink, const Line& line, std::int32_t from, std::int32_t to) {
    if (from > to) return;
    Fixed minor = line.MinorAt(from);
    for (std::int32_t major = from; major <= to; ++major, minor += line.slope) {
        sink.Plot(line.PixelOf(major, minor));
    }
}

// Whether a path goes on from its last point back to its first.
enum class Closing : std::uint8_t { Open, BackToFirst };

// The path's points: the given ones, then the first again when it closes back to it.
class Path {
public:
    Path(std::span<const ScreenPoint> points, Closing closing)
        : points_(points), count_(points.size() + (closing == Closing::BackToFirst ? 1 : 0)) {}

    std::size_t Count() const { return count_; }
    ScreenPoint operator[](std::size_t i) const {
        return i < points_.size() ? points_[i] : points_.front();
    }
    bool Closed() const { return count_ >= 3 && (*this)[0] == (*this)[count_ - 1]; }

private:
    std::span<const ScreenPoint> points_;
    std::size_t count_;
};

// Walks the path segment by segment and hands each pixel to sink. Closed tells whether the path
// returns to its first point, which the caller has settled.
template <bool closed, typename Sink>
void StrokePath(const Path& path, Sink& sink) {
    const std::size_t count = path.Count();
    // A path of one point or none has no segment, and an empty one has no first point to read.
    if (count < 2) return;
    // A closed path's first segment continues from its last one, whose direction is all the
    // first needs; the joint between them is settled after the last one, with its slope.
    const bool closedByLine = closed && path[count - 2] != path[count - 1];
    bool havePrevious = closedByLine;
    Direction previous =
        closedByLine ? DirectionOf(OrientedLine(path[count - 2], path[count - 1])) : Direction{};
    bool haveLast = false;
    Pixel last{};
    bool haveFirst = false;
    Line first{};
    ScreenPoint segmentStart = path[0];
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const ScreenPoint segmentEnd = path[i + 1];
        Line line = LineBetween(segmentStart, segmentEnd);
        segmentStart = segmentEnd;
        if (line.Empty()) continue;
        const bool startCap = i == 0 && !closed;
        const bool endCap = i + 2 == count && !closed;
        const bool turnsBack = havePrevious && previous.backward && previous.Along(line);
        const bool freshLo = line.backward ? endCap : startCap || turnsBack;
        line.minorLo = Fixed{line.minorAtLo} * One + StartOf(line.slope, freshLo);
        std::int32_t from = line.lo;
        std::int32_t to = (line.backward ? startCap : endCap) ? line.hi : line.hi - 1;
        Joint joint;
        if (havePrevious && haveLast) {
            joint = JointOf(previous, line, last);
            if (joint.fromHi > 0) to = std::max(to, line.hi + joint.fromHi - 1);
            if (joint.beforeLo) from = line.lo - 1;
        }
        // A backward segment that ends the polyline leaves out its end pixel where that lies a
        // step past the last pixel drawn, and a one-step corner then draws nothing at all.
        if (line.backward && endCap && haveLast && from == line.lo &&
            line.lo == line.MajorOf(last) - 1) {
            from = line.lo + 1;
            if (line.hi - line.lo == 1 && joint.corner) to = from - 1;
        }
        const bool repeats = havePrevious && haveLast && from == line.lo && to == line.hi - 1 &&
                             RepeatsLastPixel(previous, line, last);
        if (repeats) {
            sink.Plot(line.At(line.hi));
        } else {
            PlotWalk(sink, line, from, to);
            if (from <= to) {
                last = line.At(line.backward ? from : to);
                haveLast = true;
            }
        }
        if (!haveFirst) {
            first = line;
            haveFirst = true;
        }
        previous = DirectionOf(line);
        havePrevious = true;
    }
    if (!closedByLine || !haveLast) return;
    // The joint back into the first segment, now that the last pixel is known.
    const Joint joint = JointOf(previous, first, last);
    for (std::int32_t k = 0; k < joint.fromHi; ++k) sink.Plot(first.At(first.hi + k));
    if (joint.beforeLo) sink.Plot(first.At(first.lo - 1));
    if (RepeatsLastPixel(previous, first, last)) sink.Plot(first.At(first.hi));
}

// Small triangles come back many times in a picture: at the window's size a pass strokes some
// 8000 of them in a few hundred shapes. A path's pixels depend only on where its points lie
// relative to one another, so the pixels of a closed triangle no wider and no taller than
// StampSpan are kept as a stamp in a small table of recent shapes, and a triangle of a shape
// seen before is stamped instead of walked. The table is small because a process pays two page
// faults, about 2 microseconds, for each of its pages when it first draws, the time of a hundred
// walks: 512 stamps take four pages, and the first outlined pass at 320x240 walks some 50
// triangles more with them than with 1024 in eight.
constexpr std::int32_t StampSpan = 8;
// The most pixels a stamp holds: enough for nearly every such triangle, whose segments are a few
// pixels long (one with more is walked each time), and few enough that a stamp takes 32 bytes.
constexpr std::size_t StampPixels = 27;
// The side of the square that holds a stamp's pixels: its corners' and the step around them.
constexpr std::int32_t StampBox = StampSpan + 3;
constexpr int StampBits = 9;

// A triangle's shape: its second and third corners relative to the first, a byte each
// coordinate, and the box around its corners relative to the first. A stamp's pixels are counted
// from a step above and to the left of the box, so that every pixel's x and y fit four bits.
struct Shape {
    std::uint32_t key;
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct Stamp {
    std::uint32_t shape = 0;  // an empty stamp is that of three equal corners, which have no pixels
    std::uint8_t count = 0;
    std::array<std::uint8_t, StampPixels> pixels{};  // x in the low four bits, y in the high

    // The pixels from (left, top); a stamp wholly inside the buffer is drawn without a test for
    // each pixel.
    void Draw(const PixelBuffer& buffer, std::int32_t left, std::int32_t top,
              std::uint32_t pixel) const {
        if (left >= 0 && top >= 0 && left + StampBox <= buffer.width &&
            top + StampBox <= buffer.height) {
            std::uint32_t* const origin = buffer.pixels + buffer.stride * top + left;
            for (std::size_t i = 0; i < count; ++i) {
                origin[buffer.stride * (pixels[i] >> 4) + (pixels[i] & 0xF)] = pixel;
            }
            return;
        }
        Plotter plotter(buffer, pixel);
        for (std::size_t i = 0; i < count; ++i) {
            plotter.Plot({left + (pixels[i] & 0xF), top + (pixels[i] >> 4)});
        }
    }
};

// The stamps of recent shapes, each in the slot its shape hashes to. One thread draws, as
// everywhere in the picture's code.
std::array<Stamp, std::size_t{1} << StampBits> Stamps;

Stamp& SlotOf(std::uint32_t shape) {
    // The shapes of one picture differ from one another by a few pixels in each of the key's
    // four bytes, and the top bits of a 32-bit product by the golden ratio leave twice as many
    // of them sharing a slot as chance would. The two halves of the 64-bit product folded
    // together bring every bit of the key into the top bits.
    const std::uint64_t product = std::uint64_t{shape} * 0x9E3779B97F4A7C15u;
    const auto folded = static_cast<std::uint32_t>(product ^ (product >> 32));
    return Stamps[folded >> (32 - StampBits)];
}

// A plotter that also writes the pixels it sets into a stamp, while they fit in it.
class StampRecorder {
public:
    StampRecorder(const PixelBuffer& buffer, std::uint32_t pixel, std::int32_t left,
                  std::int32_t top)
        : plotter_(buffer, pixel), left_(left), top_(top) {}

    void Plot(Pixel p) {
        plotter_.Plot(p);
        const std::int32_t x = p.x - left_, y = p.y - top_;
        if (stamp_.count == StampPixels || x < 0 || x >= StampBox || y < 0 || y >= StampBox) {
            fits_ = false;
            return;
        }
        stamp_.pixels[stamp_.count++] = static_cast<std::uint8_t>(x | y << 4);
    }

    // Keeps the stamp for shape, unless its pixels did not fit.
    void Keep(std::uint32_t shape) {
        if (!fits_) return;
        stamp_.shape = shape;
        SlotOf(shape) = stamp_;
    }

private:
    Plotter plotter_;
    std::int32_t left_;
    std::int32_t top_;
    Stamp stamp_;
    bool fits_ = true;
};

// The shape of a triangle within StampSpan, or nothing for a larger one.
std::optional<Shape> ShapeOf(ScreenPoint a, ScreenPoint b, ScreenPoint c) {
    const std::int32_t dx1 = b.X - a.X, dy1 = b.Y - a.Y, dx2 = c.X - a.X, dy2 = c.Y - a.Y;
    const std::int32_t left = std::min({0, dx1, dx2}), top = std::min({0, dy1, dy2});
    const std::int32_t right = std::max({0, dx1, dx2}), bottom = std::max({0, dy1, dy2});
    if (right - left > StampSpan || bottom - top > StampSpan) return std::nullopt;
    const auto byte = [](std::int32_t d) { return std::uint32_t{static_cast<std::uint8_t>(d)}; };
    return Shape{byte(dx1) | byte(dy1) << 8 | byte(dx2) << 16 | byte(dy2) << 24, left, top, right,
                 bottom};
}

// Whether a point lies at most one pixel outside the buffer.
bool Fits(const PixelBuffer& buffer, std::int32_t x, std::int32_t y) {
    return x >= -1 && y >= -1 && x <= buffer.width && y <= buffer.height;
}

// Walks a triangle of a shape not in the table, and keeps its stamp. Apart from Stroke, so that
// the recorder's arrays, and the stack guard they bring, stay out of a stamp's path.
[[gnu::noinline]] void StrokeAndKeep(const PixelBuffer& buffer, const Path& path,
                                     std::uint32_t pixel, const Shape& shape, std::int32_t left,
                                     std::int32_t top) {
    StampRecorder recorder(buffer, pixel, left, top);
    StrokePath<true>(path, recorder);
    recorder.Keep(shape.key);
}

bool Stroke(const PixelBuffer& buffer, const Path& path, std::uint32_t pixel) {
    const bool closed = path.Closed();
    if (closed && path.Count() == 4) {
        const ScreenPoint corner = path[0];
        if (const std::optional<Shape> shape = ShapeOf(corner, path[1], path[2])) {
            if (!Fits(buffer, corner.X + shape->left, corner.Y + shape->top) ||
                !Fits(buffer, corner.X + shape->right, corner.Y + shape->bottom)) {
                return false;
            }
            // The stamp's square lies a step above and to the left of the corners.
            const std::int32_t left = corner.X + shape->left - 1;
            const std::int32_t top = corner.Y + shape->top - 1;
            const Stamp& stamp = SlotOf(shape->key);
            if (stamp.shape == shape->key) {
                stamp.Draw(buffer, left, top, pixel);
            } else {
                StrokeAndKeep(buffer, path, pixel, *shape, left, top);
            }
            return true;
        }
    }
    for (std::size_t i = 0; i < path.Count(); ++i) {
        if (!Fits(buffer, path[i].X, path[i].Y)) return false;
    }
    Plotter plotter(buffer, pixel);
    if (closed) {
        StrokePath<true>(path, plotter);
    } else {
        StrokePath<false>(path, plotter);
    }
    return true;
}

}  // namespace

bool StrokePolyline(const PixelBuffer& buffer, std::span<const ScreenPoint> points,
                    std::uint32_t pixel) {
    return Stroke(buffer, Path(points, Closing::Open), pixel);
}

bool StrokePolygon(const PixelBuffer& buffer, std::span<const ScreenPoint> points,
                   std::uint32_t pixel) {
    if (points.empty()) return true;
    const Closing closing = points.back() != points.front() ? Closing::BackToFirst : Closing::Open;
    return Stroke(buffer, Path(points, closing), pixel);
}

}  // namespace render::raster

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
#include <cstdlib>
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

// A segment as its walk sees it: along the major axis from the lower end lo to the upper end hi.
struct Line {
    bool xMajor;
    bool backward;  // the polyline runs from hi to lo
    std::int32_t lo;
    std::int32_t hi;
    std::int32_t minorAtLo;
    Fixed slope;  // change of the minor coordinate per step

    bool Empty() const { return lo == hi; }
    bool AxisAligned() const { return slope > -AxisAlignedSlope && slope < AxisAlignedSlope; }
    bool Along(const Line& other) const { return xMajor == other.xMajor; }
    std::int32_t MajorOf(Pixel p) const { return xMajor ? p.x : p.y; }
};

// The segment's axis, direction and ends; its slope is left at zero.
Line OrientedLine(ScreenPoint from, ScreenPoint to) {
    std::int32_t major0 = from.X, minor0 = from.Y, major1 = to.X, minor1 = to.Y;
    const bool xMajor = std::abs(major1 - major0) >= std::abs(minor1 - minor0);
    if (!xMajor) {
        std::swap(major0, minor0);
        std::swap(major1, minor1);
    }
    const bool backward = major1 < major0;
    if (backward) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    return {xMajor, backward, major0, major1, minor0, 0};
}

Line LineBetween(ScreenPoint from, ScreenPoint to) {
    Line line = OrientedLine(from, to);
    const ScreenPoint upper = line.backward ? from : to;
    const std::int32_t minorAtHi = line.xMajor ? upper.Y : upper.X;
    line.slope = line.Empty() ? 0 : SlopeOf(minorAtHi - line.minorAtLo, line.hi - line.lo);
    return line;
}

// A line with the start of its minor coordinate settled.
struct Walk {
    Line line;
    Fixed start;  // added to the lower end's minor coordinate

    Fixed MinorAt(std::int32_t major) const {
        return Fixed{line.minorAtLo} * One + start + Fixed{major - line.lo} * line.slope;
    }
    Pixel PixelOf(std::int32_t major, Fixed minor) const {
        const auto rounded = static_cast<std::int32_t>(minor >> FractionBits);
        return line.xMajor ? Pixel{major, rounded} : Pixel{rounded, major};
    }
    Pixel At(std::int32_t major) const { return PixelOf(major, MinorAt(major)); }
};

// Half a positive slope, rounded up where the lower end starts the stroke afresh; nothing for a
// slope of zero or below.
Walk WalkOf(const Line& line, bool freshStart) {
    if (line.slope <= 0) return {line, 0};
    return {line, freshStart ? (line.slope + 1) / 2 : line.slope / 2};
}

// Whether pixels a and b leave a gap between two segments that meet: they do not touch, or,
// where both segments are nearly axis-aligned, they touch only at a corner.
bool LeavesGap(const Line& previous, const Line& next, Pixel a, Pixel b) {
    return !TouchAtAll(a, b) ||
           (previous.AxisAligned() && next.AxisAligned() && !TouchAtSide(a, b));
}

// What a joint adds to the walk of the segment after it.
struct Joint {
    std::int32_t fromHi = 0;  // pixels from hi on: none, hi, or hi and the one past it
    bool beforeLo = false;    // the pixel one step before lo
    bool corner = false;      // hi is drawn to close a corner
};

// The joint from previous into next, the last pixel drawn being last.
Joint JointOf(const Line& previous, const Walk& next, Pixel last) {
    const Line& line = next.line;
    Joint joint;
    if (!previous.backward && line.backward) {
        if (line.Along(previous)) {
            joint.fromHi = LeavesGap(previous, line, last, next.At(line.hi)) ? 2 : 1;
        } else if (LeavesGap(previous, line, last, next.At(line.hi - 1))) {
            joint.fromHi = 1;
            joint.corner = true;
        }
    }
    if (previous.backward && line.backward && !line.Along(previous) && previous.AxisAligned() &&
        line.AxisAligned()) {
        joint.fromHi = 1;
    }
    if (!previous.backward && !line.backward && !line.Along(previous) && previous.AxisAligned() &&
        line.AxisAligned() && !TouchAtSide(last, next.At(line.lo))) {
        joint.beforeLo = true;
    }
    return joint;
}

// A forward step of one pixel after a backward segment whose last pixel is that step's only
// pixel draws the step's other end instead, and leaves the last pixel as it was.
bool RepeatsLastPixel(const Line& previous, const Walk& next, Pixel last) {
    return previous.backward && !next.line.backward && next.line.hi - next.line.lo == 1 &&
           next.At(next.line.lo) == last;
}

class Plotter {
public:
    Plotter(const PixelBuffer& buffer, std::uint32_t pixel) : buffer_(buffer), pixel_(pixel) {}

    void Plot(Pixel p) const {
        if (static_cast<std::uint32_t>(p.x) >= static_cast<std::uint32_t>(buffer_.width) ||
            static_cast<std::uint32_t>(p.y) >= static_cast<std::uint32_t>(buffer_.height)) {
            return;
        }
        buffer_.pixels[buffer_.stride * p.y + p.x] = pixel_;
    }

    // The walk's pixels from major coordinate from to to, inclusive.
    void Plot(const Walk& walk, std::int32_t from, std::int32_t to) const {
        if (from > to) return;
        Fixed minor = walk.MinorAt(from);
        for (std::int32_t major = from; major <= to; ++major, minor += walk.line.slope) {
            Plot(walk.PixelOf(major, minor));
        }
    }

private:
    const PixelBuffer& buffer_;
    std::uint32_t pixel_;
};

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

void Stroke(const PixelBuffer& buffer, const Path& path, std::uint32_t pixel) {
    const Plotter plotter(buffer, pixel);
    const std::size_t count = path.Count();
    const bool closed = path.Closed();
    // A closed path's first segment continues from its last one, whose direction is all the
    // first needs; the joint between them is settled after the last one, with its slope.
    const bool closedByLine = closed && path[count - 2] != path[count - 1];
    bool havePrevious = closedByLine;
    Line previous = closedByLine ? OrientedLine(path[count - 2], path[count - 1]) : Line{};
    bool haveLast = false;
    Pixel last{};
    bool haveFirst = false;
    Walk first{};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Line line = LineBetween(path[i], path[i + 1]);
        if (line.Empty()) continue;
        const bool startCap = i == 0 && !closed;
        const bool endCap = i + 2 == count && !closed;
        const bool turnsBack = havePrevious && previous.backward && line.Along(previous);
        const bool freshLo = line.backward ? endCap : startCap || turnsBack;
        const Walk walk = WalkOf(line, freshLo);
        std::int32_t from = line.lo;
        std::int32_t to = (line.backward ? startCap : endCap) ? line.hi : line.hi - 1;
        Joint joint;
        if (havePrevious && haveLast) {
            joint = JointOf(previous, walk, last);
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
                             RepeatsLastPixel(previous, walk, last);
        if (repeats) {
            plotter.Plot(walk.At(line.hi));
        } else {
            plotter.Plot(walk, from, to);
            if (from <= to) {
                last = walk.At(line.backward ? from : to);
                haveLast = true;
            }
        }
        if (!haveFirst) {
            first = walk;
            haveFirst = true;
        }
        previous = line;
        havePrevious = true;
    }
    if (!closedByLine || !haveLast) return;
    const Line& closing = previous;
    // The joint back into the first segment, now that the last pixel is known.
    const Line& line = first.line;
    const Joint joint = JointOf(closing, first, last);
    for (std::int32_t k = 0; k < joint.fromHi; ++k) plotter.Plot(first.At(line.hi + k));
    if (joint.beforeLo) plotter.Plot(first.At(line.lo - 1));
    if (RepeatsLastPixel(closing, first, last)) plotter.Plot(first.At(line.hi));
}

}  // namespace

bool OutlineFits(const PixelBuffer& buffer, std::span<const ScreenPoint> points) {
    return std::all_of(points.begin(), points.end(), [&](ScreenPoint p) {
        return p.X >= -1 && p.Y >= -1 && p.X <= buffer.width && p.Y <= buffer.height;
    });
}

void StrokePolyline(const PixelBuffer& buffer, std::span<const ScreenPoint> points,
                    std::uint32_t pixel) {
    Stroke(buffer, Path(points, Closing::Open), pixel);
}

void StrokePolygon(const PixelBuffer& buffer, std::span<const ScreenPoint> points,
                   std::uint32_t pixel) {
    if (points.empty()) return;
    const Closing closing = points.back() != points.front() ? Closing::BackToFirst : Closing::Open;
    Stroke(buffer, Path(points, closing), pixel);
}

}  // namespace render::raster

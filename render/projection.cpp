// Stored values (the scaled vectors and t) are doubles; each screen coordinate is evaluated from
// them in extended precision and rounded once, in the order the factors are written below.

#include "render/projection.h"

#include "terrain/rounding.h"
#include "terrain/settings.h"
#include "terrain/wrap16.h"

namespace render {
namespace {

double Scale(std::int16_t coordinate) {
    return static_cast<double>(static_cast<long double>(coordinate) / terrain::WorldScale);
}

// size * (p + (e - p) * t): the point's share of the way toward the eye, times the output size.
std::int32_t Toward(std::int16_t size, double p, double e, double t) {
    const long double toward = (static_cast<long double>(e) - p) * t + p;
    return terrain::RoundEven(static_cast<long double>(size) * toward);
}

}  // namespace

TRealVector ScaleVertex(const terrain::TVertex& v) { return {Scale(v.X), Scale(v.Y), Scale(v.Z)}; }

namespace {

// The eye point never changes, so it is scaled once.
const TRealVector ScaledEye = ScaleVertex(EyePoint);

}  // namespace

ScreenPoint Project(const terrain::TVertex& v) {
    const TRealVector p = ScaleVertex(v);
    const TRealVector& e = ScaledEye;
    const double t = static_cast<double>(static_cast<long double>(p.Y) / e.Y);
    const std::int32_t x = Toward(OutputWidth, p.X, e.X, t);
    // Height grows upward, pixel rows downward.
    const std::int32_t y = std::int32_t{OutputHeight} - Toward(OutputHeight, p.Z, e.Z, t);
    return {terrain::Wrap16(x), terrain::Wrap16(y)};
}

}  // namespace render

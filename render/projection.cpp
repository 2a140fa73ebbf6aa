// A screen coordinate is defined through doubles: the scaled vectors p and e and the share t are
// stored as doubles, and size * (p + (e - p) * t) is evaluated from them in extended precision and
// rounded once, ties to even. Written out, that value is the fraction
//
//     size * (P * (EyePoint.Y - Y) + E * Y) / (WorldScale * EyePoint.Y)
//
// of the point's coordinate P (X or Z), the eye's E and the depth Y, whose numerator fits in 64
// bits for every 16-bit vertex and size. The evaluation through doubles misses the fraction by
// less than 4e-10: p, e and t carry relative errors of at most 2^-52 (|p| <= 6.6, |e| <= 3,
// |t| <= 1.4), so the bracket, p (1 - t) + e t, is off by at most 2.4 |dp| + 1.4 |de| + 9.6 |dt|,
// less than 1e-14 with the extended roundings, and the size multiplies that by at most 32768. A
// fraction over 125000000 that is not a half lies at least 1 / 250000000 = 4e-9 from one, so the
// two round to the same integer.
// Project therefore rounds the fraction in integers, and only an exact half, whose side the
// rounding errors of the doubles decide, is evaluated through the doubles.

#include "render/projection.h"

#include "terrain/rounding.h"
#include "terrain/settings.h"
#include "terrain/wrap16.h"

namespace render {
namespace {

double Scale(std::int16_t coordinate) {
    return static_cast<double>(static_cast<long double>(coordinate) / terrain::WorldScale);
}

constexpr std::int64_t Denominator = std::int64_t{terrain::WorldScale} * EyePoint.Y;
// Whole denominators added to a numerator, which lies within +-8e13, so that it is never negative
// and the nearest integer is a plain quotient.
constexpr std::int64_t Bias = 1'000'000;

// size * (p + (e - p) * t) through the doubles: the point's share of the way toward the eye,
// times the output size.
std::int32_t TowardThroughDoubles(std::int16_t size, std::int16_t point, std::int16_t eye,
                                  std::int16_t depth) {
    const double p = Scale(point);
    const double e = Scale(eye);
    const double t =
        static_cast<double>(static_cast<long double>(Scale(depth)) / Scale(EyePoint.Y));
    const long double toward = (static_cast<long double>(e) - p) * t + p;
    return terrain::RoundEven(static_cast<long double>(size) * toward);
}

// The same value rounded from the exact fraction: the quotient of the numerator plus half the
// denominator, a tie where nothing remains.
std::int32_t Toward(std::int16_t size, std::int16_t point, std::int16_t eye, std::int16_t depth) {
    const std::int64_t numerator =
        std::int64_t{size} *
        (std::int64_t{point} * (EyePoint.Y - depth) + std::int64_t{eye} * depth);
    const auto halfUp =
        static_cast<std::uint64_t>(numerator + Denominator / 2 + Bias * Denominator);
    const std::uint64_t quotient = halfUp / Denominator;
    if (quotient * Denominator == halfUp) return TowardThroughDoubles(size, point, eye, depth);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(quotient) - Bias);
}

}  // namespace

TRealVector ScaleVertex(const terrain::TVertex& v) { return {Scale(v.X), Scale(v.Y), Scale(v.Z)}; }

ScreenPoint Project(const terrain::TVertex& v) {
    const std::int32_t x = Toward(OutputWidth, v.X, EyePoint.X, v.Y);
    // Height grows upward, pixel rows downward.
    const std::int32_t y = std::int32_t{OutputHeight} - Toward(OutputHeight, v.Z, EyePoint.Z, v.Y);
    return {terrain::Wrap16(x), terrain::Wrap16(y)};
}

}  // namespace render

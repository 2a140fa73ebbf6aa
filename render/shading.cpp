// The angle comes from the cosine c = D1.D2 / (|D1| |D2|) as ArcTan(sqrt(1 - c^2) / c), and only
// its size counts. Three steps can fail: 0/0 for a zero-length vector, the root of a square sum
// that wrapped negative, and the division by a zero cosine. Each failing condition is tested
// before the operation that would fail and gives a fixed result instead: a failed cosine gives
// palette-relative white, a failed arctangent a right angle.
//
// Stored values (c and the angle) are doubles; everything between them is extended precision.

#include "render/shading.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "terrain/rounding.h"
#include "terrain/wrap16.h"

namespace render {
namespace {

using terrain::TVertex;

constexpr long double HalfPi = std::numbers::pi_v<long double> / 2;
constexpr std::int32_t BrightestGray = 235;
constexpr std::uint32_t FailureGray = 255;

std::int16_t Third(std::int16_t a, std::int16_t b, std::int16_t c) {
    return terrain::Wrap16((std::int32_t{a} + b + c) / 3);
}

// The cosine of the angle between d1 and d2, or nothing where its step would fail: a zero
// length gives 0/0, and a square sum that wrapped negative has no root.
std::optional<double> Cosine(const TVertex& d1, const TVertex& d2) {
    const std::int32_t square1 = DotProduct(d1, d1);
    const std::int32_t square2 = DotProduct(d2, d2);
    if (square1 <= 0 || square2 <= 0) return std::nullopt;
    const long double dot = DotProduct(d1, d2);
    const long double lengths =
        std::sqrt(static_cast<long double>(square1)) * std::sqrt(static_cast<long double>(square2));
    return static_cast<double>(dot / lengths);
}

// ArcTan(sqrt(1 - c^2) / c); a right angle where the quotient fails, that is for c = 0, and
// also where rounding left |c| above 1 and the root has no value.
double Angle(double c) {
    const long double sine2 = 1.0L - static_cast<long double>(c) * c;
    if (c == 0 || sine2 < 0) return static_cast<double>(HalfPi);
    return static_cast<double>(std::atan(std::sqrt(sine2) / c));
}

constexpr TColor Gray(std::uint32_t g) { return PaletteRelative | g << 16 | g << 8 | g; }

}  // namespace

TVertex Centroid(const TVertex& v1, const TVertex& v2, const TVertex& v3) {
    return terrain::MakeVertex(Third(v1.X, v2.X, v3.X), Third(v1.Y, v2.Y, v3.Y),
                               Third(v1.Z, v2.Z, v3.Z));
}

TVertex VectorDiff(const TVertex& a, const TVertex& b) {
    return terrain::MakeVertex(terrain::Diff16(a.X, b.X), terrain::Diff16(a.Y, b.Y),
                               terrain::Diff16(a.Z, b.Z));
}

std::int32_t DotProduct(const TVertex& a, const TVertex& b) {
    // Each product is exact in 32 bits; only their sum can leave that range.
    return terrain::Wrap32(std::int64_t{a.X} * b.X + std::int64_t{a.Y} * b.Y +
                           std::int64_t{a.Z} * b.Z);
}

TColor ShadeColor(const TVertex& v1, const TVertex& v2, const TVertex& v3) {
    const TVertex g = Centroid(v1, v2, v3);
    const TVertex inFacet = VectorDiff(v1, g);
    const TVertex fromLight = VectorDiff(g, LightVector);
    const std::optional<double> c = Cosine(inFacet, fromLight);
    if (!c) return Gray(FailureGray);
    const double a = Angle(*c);
    const std::int32_t r =
        terrain::RoundEven(std::fabs(static_cast<long double>(a)) / HalfPi * 180);
    return Gray(static_cast<std::uint32_t>(BrightestGray - r));
}

}  // namespace render

#pragma once
// The two rounding rules: ties to even for the floating-point steps of the landscape and its
// picture (corner placement, projection, shading), halves away from zero for the exports.

#include <cmath>
#include <cstdint>

namespace terrain {

// Nearest integer with ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), in the default rounding mode.
// Callers pass values well inside the 32-bit range; nothing else is ever rounded here. llrintl
// rounds exactly as nearbyintl does and stores the integer in one step; it only may raise the
// inexact flag, which nothing reads. nearbyintl saves and restores the floating-point state and
// a cast from it switches the rounding mode, which together made rounding the costliest step of
// a pass.
inline std::int32_t RoundEven(long double v) { return static_cast<std::int32_t>(std::llrintl(v)); }

// Nearest integer with halves away from zero (0.5 -> 1, -0.5 -> -1, 2.5 -> 3): the grays of a
// heightmap and the steps of a sized mesh, whose files say that halves round up. |v| < 2^31 - 1.
// The fraction is what the truncation leaves, which is exact; adding 0.5 first would itself round
// and carry a value just under a half (0.49999999999999994) up to the next integer. The two
// comparisons are added rather than branched on: a heightmap rounds millions of values whose
// fractions fall either way at random, which no branch predicts.
constexpr std::int32_t RoundHalfAway(double v) {
    const auto whole = static_cast<std::int32_t>(v);
    const double fraction = v - whole;
    return whole + static_cast<std::int32_t>(fraction >= 0.5) -
           static_cast<std::int32_t>(fraction <= -0.5);
}

}  // namespace terrain

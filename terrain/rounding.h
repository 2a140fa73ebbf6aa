#pragma once
// The two rounding rules of the floating-point steps: ties to even for the picture's (corner
// placement, projection, shading), halves away from zero for the coordinates of exported files.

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

// Nearest integer with halves away from zero (0.5 -> 1, -0.5 -> -1, 2.5 -> 3), whatever the
// rounding mode, as llround gives it; |v| below 2^53. The half is decided on what v leaves over
// its truncation, which is exact there: adding 0.5 first would round the sum and take
// 0.49999999999999994 to 1. Written out, as llround is a call into the library that costs more
// than all the rest of placing a point.
inline std::int64_t RoundHalfAway(double v) {
    const auto whole = static_cast<std::int64_t>(v);
    const double rest = v - static_cast<double>(whole);
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

}  // namespace terrain

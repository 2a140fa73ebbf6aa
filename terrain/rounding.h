#pragma once
// The one rounding rule of the floating-point steps (corner placement, projection, shading).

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

}  // namespace terrain

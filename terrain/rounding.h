#pragma once
// The one rounding rule of the floating-point steps (corner placement, projection, shading).

#include <cmath>
#include <cstdint>

namespace terrain {

// Nearest integer with ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), in the default rounding mode.
// Callers pass values well inside the 32-bit range; nothing else is ever rounded here. rintl
// rounds exactly as nearbyintl does; it only may raise the inexact flag, which nothing reads, and
// it compiles to one instruction where nearbyintl saves and restores the floating-point state,
// which made it the costliest step of a pass.
inline std::int32_t RoundEven(long double v) { return static_cast<std::int32_t>(std::rintl(v)); }

}  // namespace terrain

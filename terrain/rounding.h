#pragma once
// The one rounding rule of the floating-point steps (corner placement, projection, shading).

#include <cmath>
#include <cstdint>

namespace terrain {

// Nearest integer with ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), in the default rounding mode.
// Callers pass values well inside the 32-bit range; nothing else is ever rounded here.
inline std::int32_t RoundEven(long double v) { return static_cast<std::int32_t>(std::nearbyintl(v)); }

}  // namespace terrain

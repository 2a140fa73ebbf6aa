#pragma once
// The 16.16 fixed point in which both rasterizers step along their edges. Each keeps the rounding
// error of a truncated slope, which is what puts their pixels where Qt's are.

#include <cstdint>

namespace render::raster {

using Fixed = std::int64_t;  // 16.16; a 16-bit coordinate times a long slope stays exact

inline constexpr int FractionBits = 16;
inline constexpr Fixed One = Fixed{1} << FractionBits;

// rise / run, the exact quotient truncated toward zero; run is not zero. In 32 bits where it fits
// (nearly always, and the faster division), else in 64.
inline Fixed SlopeOf(std::int32_t rise, std::int32_t run) {
    constexpr std::int32_t Fits = std::int32_t{1} << (31 - FractionBits);
    if (rise > -Fits && rise < Fits) return Fixed{rise * (std::int32_t{1} << FractionBits) / run};
    return Fixed{rise} * One / run;
}

}  // namespace render::raster

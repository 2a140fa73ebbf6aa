#pragma once
// The landscape's integer rules come from a 16-bit machine: coordinates, heights and grid indexes
// are 16-bit values that wrap, products and comparisons are widened to 32 bits. These helpers
// spell each rule once, so that no arithmetic in terrain or render relies on signed overflow.

#include <cstdint>

namespace terrain {

// The low 16 bits of v as a signed value (two's complement wrap, defined since C++20).
constexpr std::int16_t Wrap16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// The low 16 bits of v as an unsigned value.
constexpr std::uint16_t WrapU16(std::uint32_t v) { return static_cast<std::uint16_t>(v); }

// The low 8 bits of v, as a grid address field takes them.
constexpr std::uint8_t Low8(std::int32_t v) { return static_cast<std::uint8_t>(v); }

// a - b for two 16-bit values, worked in 32 bits and wrapped back to 16.
constexpr std::int16_t Diff16(std::int16_t a, std::int16_t b) {
    return Wrap16(std::int32_t{a} - b);
}

// The low 32 bits of v as a signed value.
constexpr std::int32_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(v); }

}  // namespace terrain

#pragma once
// The drawing settings that the options dialog, the keys and the command line edit.

#include <array>
#include <cstdint>

namespace render {

inline constexpr std::uint8_t OutlinedMode = 0;  // wire-frame
inline constexpr std::uint8_t FilledMode = 1;    // flat land and water colours
inline constexpr std::uint8_t RenderedMode = 2;  // land in shaded grays

inline std::uint8_t DrawMode = OutlinedMode;
// 0 low, 1 medium, 2 high: selects the gauge step below.
inline std::uint8_t DrawSpeed = 2;
// How many percent the gauge must advance before it moves, by DrawSpeed.
inline constexpr std::array<std::int16_t, 3> ProgressStep{1, 5, 10};

}  // namespace render

#pragma once
// The display mode, which the options dialog, the keys, the buttons and the command line set.

#include <cstdint>

namespace render {

inline constexpr std::uint8_t OutlinedMode = 0;  // wire-frame
inline constexpr std::uint8_t FilledMode = 1;    // flat land and water colours
inline constexpr std::uint8_t RenderedMode = 2;  // land in shaded grays

inline std::uint8_t DrawMode = OutlinedMode;

}  // namespace render

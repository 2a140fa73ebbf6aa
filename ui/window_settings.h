#pragma once
// The window's own setting: how often a screen pass lets the user's commands in. The options
// dialog edits it and the window's progress step reads it; nothing else does.

#include <array>
#include <cstdint>
#include <tuple>

#include "module_state/module_state.h"

namespace ui {

inline constexpr std::uint8_t LowSpeed = 0;
inline constexpr std::uint8_t MediumSpeed = 1;
inline constexpr std::uint8_t HighSpeed = 2;

// The display speed, LowSpeed to HighSpeed: selects the gauge step below.
inline std::uint8_t DrawSpeed = HighSpeed;
// How many percent the gauge must advance before it moves and lets commands in, by DrawSpeed.
inline constexpr std::array<std::int16_t, 3> ProgressStep{1, 5, 10};

// The window's variables, listed once, and their values as one value, for tests that change
// them.
inline constexpr std::tuple WindowVariables{
    module_state::Variable{"DrawSpeed", DrawSpeed},
};

using WindowSettings = module_state::State<WindowVariables>;
using WindowSettingsGuard = module_state::Guard<WindowSettings>;

}  // namespace ui

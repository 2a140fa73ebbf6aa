#pragma once
// Settings shared by generation, the landscape file and the picture.

#include <cstdint>

namespace terrain {

// Side of the ground square and the unit of the projection.
inline constexpr std::int32_t WorldScale = 5000;

// Height of the water surface, 0..5000 from the sea-level slider.
inline std::uint16_t SeaLevel = 100;

}  // namespace terrain

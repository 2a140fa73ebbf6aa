#pragma once
// Settings shared by generation, the landscape file and the picture.

#include <cstdint>

namespace terrain {

// Side of the ground square and the unit of the projection.
inline constexpr std::int32_t WorldScale = 5000;

// The range of the sea level that the slider and the command line offer, and where both start.
inline constexpr std::uint16_t MinSeaLevel = 0;
inline constexpr std::uint16_t MaxSeaLevel = 5000;
inline constexpr std::uint16_t DefaultSeaLevel = 100;

// Height of the water surface, MinSeaLevel to MaxSeaLevel.
inline std::uint16_t SeaLevel = DefaultSeaLevel;

}  // namespace terrain

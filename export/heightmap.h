#pragma once
// The grid as a 16-bit grayscale raster: (GridSize + 1) pixels square, row I and column J of the
// lattice, 0 outside the triangle, heights mapped linearly from the lowest (gray 1) to the
// highest (gray 65535), all 1 when the landscape is flat.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exporter {

struct Heightmap {
    std::uint16_t side;               // pixels per row and per column
    std::vector<std::uint16_t> gray;  // row by row, side * side values
    std::int16_t lowest;
    std::int16_t highest;
};

// 1 + round((z - lowest) * 65534 / (highest - lowest)), halves rounded up; 1 when flat.
std::uint16_t GrayOf(std::int16_t z, std::int16_t lowest, std::int16_t highest);

// The raster of the grid in memory.
Heightmap MakeHeightmap();

// Netpbm P5 with maxval 65535: two bytes per pixel, most significant first.
std::string PgmBytes(const Heightmap& map);

// What a reader needs to turn the grays back into heights: a small JSON object.
struct SidecarFacts {
    std::uint8_t plys;
    std::optional<std::uint32_t> seed;  // only for a generated landscape
    std::uint16_t seaLevel;
    std::int32_t worldScale;
};
std::string SidecarJson(const Heightmap& map, const SidecarFacts& facts);

}  // namespace exporter

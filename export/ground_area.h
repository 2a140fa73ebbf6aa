#pragma once
// The choices of a ground heightmap that the command line names, apart from the heightmap itself
// so that the options need no more.

#include <cstdint>

namespace exporter {

// Where the cells of the ground layout lie: the square of the ground's longer span, which the
// triangle about half fills, or the largest square inside the triangle.
enum class GroundArea : std::uint8_t { Triangle, Square };

// What the cells outside the triangle hold: gray 0, which is no height; the gray of the sea
// level, kept within the surface's range (gray 1 when the sea lies below the whole surface, 65535
// when above); or gray 1, the lowest height.
enum class OutsideFill : std::uint8_t { Nodata, Sea, Lowest };

}  // namespace exporter

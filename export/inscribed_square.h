#pragma once
// The largest axis-aligned square inside a triangle of the ground, which a square heightmap tile
// covers.

#include <array>
#include <optional>

#include "terrain/vertex.h"

namespace exporter {

// In world units: the square's lower left corner, its smallest X and Y, and its side.
struct GroundSquare {
    double x, y, side;
};

// The largest square with sides along X and Y inside the triangle of the corners' X and Y (their
// heights play no part), in either order; none when the corners lie on one line.
std::optional<GroundSquare> LargestSquareIn(const std::array<terrain::TVertex, 3>& corners);

}  // namespace exporter

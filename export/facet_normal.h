#pragma once
// The direction a triangle of a solid faces, for the formats that store one.

#include <array>
#include <cmath>
#include <optional>

#include "export/mesh.h"

namespace exporter {

// The unit normal of a triangle whose corners run counter-clockwise seen from the side it points
// to, worked out in doubles from the whole steps and rounded once to floats; none for a
// triangle of no area (a sliver that no repair could take away), which has no direction.
inline std::optional<std::array<float, 3>> UnitNormal(const MeshPoint& a, const MeshPoint& b,
                                                      const MeshPoint& c) {
    const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const double vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0)) return std::nullopt;
    return std::array<float, 3>{static_cast<float>(nx / length), static_cast<float>(ny / length),
                                static_cast<float>(nz / length)};
}

}  // namespace exporter

#pragma once
// The direction a triangle of a solid faces, for the formats that store one.

#include <cmath>

#include "export/mesh.h"

namespace exporter {

// The cross product (b - a) x (c - a) of a triangle whose corners run counter-clockwise seen from
// the side it points to: its normal, as long as twice its area, and zero for a triangle of no
// area (a sliver that no repair could take away). Every coordinate lies within 2^24 steps, so
// the doubles hold it exactly.
struct Normal {
    double x;
    double y;
    double z;
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline Normal NormalOf(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const double vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

}  // namespace exporter

#pragma once
// What a walk of a solid (solid.h) hands a writer: triangles whose corners name their points, a
// block of them at a time.

#include <array>
#include <cstdint>
#include <span>

#include "export/mesh.h"
#include "export/point_id.h"

namespace exporter {

struct SolidCorner {
    PointId id;
    MeshPoint point;
};

// Corners counter-clockwise seen from outside the solid.
struct SolidTriangle {
    std::array<SolidCorner, 3> corners;
    Part part;
};

// A point as the vertex of one part, for a format that gives each point one vertex per part.
struct PartVertex {
    MeshPoint point;
    Part part;
};

// The surface comes a lattice row at a time, then the walls and the base, then the second halves
// of the triangles that were split to take a sliver's place.
enum class BlockKind : std::uint8_t { Surface, Walls, Splits };

struct SolidBlock {
    BlockKind kind;
    std::uint32_t row;  // the lattice row of a surface block
    std::span<const SolidTriangle> triangles;
};

}  // namespace exporter

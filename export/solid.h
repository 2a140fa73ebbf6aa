#pragma once
// The solid of a landscape (mesh.h) as a stream: a writer walks its triangles in the order of its
// file, a lattice row at a time, then the walls and the base, so no format holds the whole mesh.
// Each corner names its point by its place in the lattice, so a point that many triangles share
// is the same wherever it is met, and no one looks points up by their coordinates.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "export/mesh.h"
#include "export/refine.h"

namespace exporter {

// A point of the solid: a vertex of the lattice, the coastline point on one of its edges, or a
// point of the base. Not a number in any file; PointNumbers gives those.
struct PointId {
    std::uint32_t value;
    friend constexpr auto operator<=>(const PointId&, const PointId&) = default;
};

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

class SolidPlan;

// What the plan counts beside the triangles: also the vertices of a format that gives each point
// one vertex per part (PLY), in order, on the walk it makes anyway, which spares that format two
// walks of its own.
enum class Counting : std::uint8_t { Triangles, PartVertices };

// No triangle has zero area and every edge belongs to exactly two triangles, wound alike.
class Solid {
public:
    // The solid at the given depth (1..GridDepth()), or over the refined lattice, which must
    // outlive it; the grid must not change while it lives. The base lies baseDepth below the
    // lowest point of the surface. None when the ground triangle has no area.
    static std::optional<Solid> Over(std::uint8_t depth, const SolidShape& shape,
                                     Counting counting = Counting::Triangles);
    static std::optional<Solid> Over(const RefinedLattice& lattice, const SolidShape& shape,
                                     Counting counting = Counting::Triangles);

    Solid(Solid&&) noexcept;
    Solid& operator=(Solid&&) noexcept;
    ~Solid();

    std::uint64_t TriangleCount() const;
    std::uint64_t TriangleCount(Part part) const;
    // The vertices a point per part makes, each point once for every part of the triangles
    // around it, and those vertices in the order the triangles first use them, in blocks: from
    // the plan when it counted them (and no sliver was repaired after), else from a walk.
    std::uint32_t PartVertexCount() const;
    bool WalkPartVertices(const std::function<bool(std::span<const PartVertex>)>& visit) const;

    // A coordinate is its point's value times Step(), a power of two: 1 for the landscape's own
    // whole world units, finer for refined or sized solids. Every point lies within 2^23 steps of
    // the origin, so its coordinates are exact as 32-bit floats and its flatness is decided
    // exactly in integers.
    double Step() const;
    Units UnitsOf() const;

    // Hands visit the blocks in order; stops, false, as soon as visit returns false.
    bool Walk(const std::function<bool(const SolidBlock&)>& visit) const;

private:
    friend class PointNumbers;
    explicit Solid(std::unique_ptr<const SolidPlan> plan);

    std::unique_ptr<const SolidPlan> plan_;
};

}  // namespace exporter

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
#include "export/point_numbers.h"
#include "export/progress.h"
#include "export/refine.h"
#include "export/solid_block.h"

namespace exporter {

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
    // lowest point of the surface. None when the ground triangle has no area. Tells progress
    // how far the plan has come, its vertices placed and then its facets walked.
    static std::optional<Solid> Over(std::uint8_t depth, const SolidShape& shape,
                                     Counting counting = Counting::Triangles,
                                     const WorkProgress& progress = {});
    static std::optional<Solid> Over(const RefinedLattice& lattice, const SolidShape& shape,
                                     Counting counting = Counting::Triangles,
                                     const WorkProgress& progress = {});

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

    // Numbers for the points of one walk of this solid (PointNumbers).
    PointNumbers Numbers(std::size_t slots) const;

private:
    explicit Solid(std::unique_ptr<const SolidPlan> plan);

    std::unique_ptr<const SolidPlan> plan_;
};

// The depth the mesh follows: Plys, as the picture walks the lattice, but never finer than the
// grid in memory.
std::uint8_t MeshDepth();

// The share of the ground under water, 0..1: the X,Y area of the water pieces of the split
// facets over the X,Y area of all pieces.
double WaterShare(std::uint8_t depth);

}  // namespace exporter

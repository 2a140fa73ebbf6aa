#pragma once
// What a Solid is made of, shared by the files that make it and repair it: the lattice's edges,
// where each triangle stands in the order of the file, and the plan that every walk follows. The
// formats see only solid.h.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "export/large_array.h"
#include "export/mesh.h"
#include "export/point_id.h"
#include "export/point_numbers.h"
#include "export/solid_block.h"

namespace exporter {

// The edge of this kind that starts at the node (point_id.h draws the three).
struct LatticeEdge {
    Node node;
    PointKind kind;  // Row, Column or Diagonal
};

// Where a triangle stands in the solid's order: the surface facet by facet (by row, then column,
// the up facet before the down facet), each facet's triangles in turn; then the walls; then the
// split halves.
using Position = std::uint64_t;

enum class Facing : std::uint8_t { Up, Down };

struct FacetAddress {
    std::int32_t i;
    std::int32_t j;
    Facing facing;
};

// A facet makes at most four triangles: two of its water piece and two of its land piece.
inline constexpr std::uint32_t FacetPositionBits = 3;
inline constexpr Position WallsStart = Position{1} << 61;
inline constexpr Position SplitsStart = Position{1} << 62;

constexpr Position FacetStart(const FacetAddress& f) {
    return (Position(f.i) << 21 | Position(f.j) << 1 | Position(f.facing)) << FacetPositionBits;
}
constexpr FacetAddress FacetOf(Position p) {
    const Position facet = p >> FacetPositionBits;
    return {static_cast<std::int32_t>(facet >> 21),
            static_cast<std::int32_t>(facet >> 1 & 0xFFFFFu), static_cast<Facing>(facet & 1u)};
}

struct Located {
    Position position;
    SolidTriangle triangle;
};

// A surface triangle that a repair took away (no triangle) or changed.
struct Replacement {
    Position position;
    std::optional<SolidTriangle> triangle;
};

// A part vertex as the plan keeps it, in 4 bytes: a lattice point's id fills 28 bits and leaves
// room for the part, and a base point is always a wall's.
struct PartVertexId {
    std::uint32_t packed;
    static constexpr std::uint32_t PartShift = 2 * NodeBits + 2;
    static_assert(PartShift + 2 < 31, "the part fits below a base point's top bit");

    PartVertexId() = default;
    static PartVertexId FromPacked(std::uint32_t packed) {
        PartVertexId v;
        v.packed = packed;
        return v;
    }
    PartVertexId(PointId id, Part part)
        : packed(IsBase(id) ? id.value : id.value | std::uint32_t(part) << PartShift) {}
    PointId Id() const { return {IsBase({packed}) ? packed : packed & ((1u << PartShift) - 1)}; }
    Part PartOf() const {
        return IsBase({packed}) ? Part::Wall : static_cast<Part>(packed >> PartShift & 3u);
    }
};

// Part vertices in the order the triangles first use them, kept as runs of ids that step by one
// column: a row of facets meets the next row's vertices of one part column after column, so a
// run stands for the many vertices between two crossings of the coast in 8 bytes.
class PartVertexOrder {
public:
    // A vertex that goes on the run in hand costs a test where the plan's walk meets it; a new
    // run, far rarer, is a call.
    void PushBack(PartVertexId v) {
        if (size_++ > 0 && v.packed == last_.packed + ColumnStep) {
            last_ = v;
            return;
        }
        StartRun(v);
    }

    std::size_t Size() const { return size_; }

    // Hands visit(first, length) every run in order, the vertices first and the ids that follow
    // it a column apart; stops, false, as soon as visit returns false.
    template <typename Visit>
    bool ForEachRun(Visit&& visit) const {
        const auto each = [&visit](const Run& run) {
            return visit(run.first, (run.last.packed - run.first.packed) / ColumnStep + 1);
        };
        return runs_.ForEach(each) && (size_ == 0 || each({first_, last_}));
    }

    // The id of the point of the same kind one column on.
    static constexpr std::uint32_t ColumnStep = LatticeId({0, 1}, PointKind::Vertex).value;

private:
    [[gnu::noinline]] void StartRun(PartVertexId v) {
        if (size_ > 1) runs_.PushBack({first_, last_});
        first_ = last_ = v;
    }

    struct Run {
        PartVertexId first;
        PartVertexId last;
    };

    LargeList<Run> runs_;
    PartVertexId first_{};  // of the run in hand
    PartVertexId last_{};
    std::size_t size_ = 0;
};

class SolidPlan {
public:
    virtual ~SolidPlan() = default;

    // Solid::Walk, over the lattice the plan was made for.
    virtual bool Walk(const std::function<bool(const SolidBlock&)>& visit) const = 0;
    // The part vertices in the order partVertices holds, their points found by their ids.
    virtual bool PartVerticesInOrder(
        const std::function<bool(std::span<const PartVertex>)>& visit) const = 0;

    double step = 1;
    Units units = Units::World;
    // The corners A, B, C run clockwise seen from above, so every triangle is turned round on its
    // way out to face out of the solid.
    bool turned = false;
    std::array<std::uint64_t, PartCount> counts{};
    std::vector<Replacement> replacements;  // by position
    std::vector<SolidTriangle> walls;
    std::vector<SolidTriangle> splits;
    // The points the walls and the repairs use again after the rows that make them.
    PointLayout layout;
    // The vertices of a format that gives a point one per part in the order the triangles first
    // use them, when the first walk numbered them: each as its point's id with its part.
    std::optional<PartVertexOrder> partVertices;
    // The bounds of the points, when the first walk found them: a repair only splits triangles at
    // points that others use, so it never changes them.
    std::optional<MeshBox> bounds;
};

}  // namespace exporter

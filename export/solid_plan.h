#pragma once
// What a Solid is made of, shared by the files that make it, repair it and number its points: how
// a point's id names its place in the lattice, where each triangle stands in the order of the
// file, and the plan that every walk follows. The formats see only solid.h.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "export/refine.h"
#include "export/solid.h"
#include "terrain/grid.h"

namespace exporter {

// A place in the lattice: row i (the share of CornerC) and column j (of CornerA), i + j <= cells.
struct Node {
    std::int32_t i;
    std::int32_t j;
    friend constexpr bool operator==(const Node&, const Node&) = default;
};

// A lattice point is a vertex or the coastline point of one of the three edges that start at its
// node:
//
//     (i, j) --Row-- (i, j + 1)
//       |            /
//     Column    Diagonal
//       |        /
//     (i + 1, j)
enum class PointKind : std::uint8_t { Vertex, Row, Column, Diagonal };

struct LatticeEdge {
    Node node;
    PointKind kind;  // Row, Column or Diagonal
    friend constexpr bool operator==(const LatticeEdge&, const LatticeEdge&) = default;
};

// A lattice point's id holds its row from bit 15, its column from bit 2 and its kind in bits 0
// and 1, so ids sort by row; a base point's holds the top bit and its index.
inline constexpr std::uint32_t NodeBits = 13;
inline constexpr std::uint32_t BaseBit = std::uint32_t{1} << 31;
static_assert((std::uint32_t{1} << (terrain::MaxPlys - 1) << MaxRefine) < (1u << NodeBits),
              "a row or column of the finest lattice fits in its bits");

constexpr PointId LatticeId(Node node, PointKind kind) {
    return {static_cast<std::uint32_t>(node.i) << (NodeBits + 2) |
            static_cast<std::uint32_t>(node.j) << 2 | static_cast<std::uint32_t>(kind)};
}
constexpr PointId BaseId(std::size_t index) {
    return {BaseBit | static_cast<std::uint32_t>(index)};
}
constexpr bool IsBase(PointId id) { return (id.value & BaseBit) != 0; }
constexpr std::size_t BaseIndex(PointId id) { return id.value & ~BaseBit; }
constexpr std::uint32_t RowOf(PointId id) { return id.value >> (NodeBits + 2); }
constexpr std::uint32_t ColumnOf(PointId id) { return id.value >> 2 & ((1u << NodeBits) - 1); }
constexpr PointKind KindOf(PointId id) { return static_cast<PointKind>(id.value & 3u); }

// Where a triangle stands in the solid's order: the surface facet by facet (by row, then column,
// the up facet before the down facet), each facet's triangles in turn; then the walls; then the
// split halves.
using Position = std::uint64_t;

enum class Facing : std::uint8_t { Up, Down };

struct FacetAddress {
    std::int32_t i;
    std::int32_t j;
    Facing facing;
    friend constexpr auto operator<=>(const FacetAddress&, const FacetAddress&) = default;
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

class SolidPlan {
public:
    virtual ~SolidPlan() = default;

    // Solid::Walk, over the lattice the plan was made for.
    virtual bool Walk(const std::function<bool(const SolidBlock&)>& visit) const = 0;

    std::int32_t cells = 0;
    double step = 1;
    Units units = Units::World;
    // The corners A, B, C run clockwise seen from above, so every triangle is turned round on its
    // way out to face out of the solid.
    bool turned = false;
    std::array<std::uint64_t, PartCount> counts{};
    std::vector<Replacement> replacements;  // by position
    std::vector<SolidTriangle> walls;
    std::vector<SolidTriangle> splits;
    // The points the walls and the repairs use again after the rows that make them, sorted; and
    // among them the vertices inside the lattice, which only repairs bring.
    std::vector<PointId> kept;
    std::vector<PointId> keptInside;
    std::size_t bases = 0;  // the base's points and its centre
};

}  // namespace exporter

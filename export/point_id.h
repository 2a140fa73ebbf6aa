#pragma once
// A point of a solid, named by its place: a lattice vertex or the coastline point of a lattice
// edge by its node and kind, a point of the base by its index. The formats only compare ids; the
// solid's plan and the numbers a walk gives its points read them.

#include <cstddef>
#include <cstdint>

#include "export/refine.h"
#include "terrain/grid.h"

namespace exporter {

// Not a number in any file; PointNumbers gives those.
struct PointId {
    std::uint32_t value;
    friend constexpr auto operator<=>(const PointId&, const PointId&) = default;
};

// A place in the lattice: row i (the share of CornerC) and column j (of CornerA), i + j <= cells.
struct Node {
    std::int32_t i;
    std::int32_t j;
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

}  // namespace exporter

#pragma once
// The vertex grid: one fixed array holding the current landscape in lattice order, its sizes, and
// the operations through which every other module reads and writes vertices.
//
// Row I (the share of CornerC) holds RowCount - I vertices, J = 0 .. GridSize - I:
//
//              C (N,0,0)                  index of (I, J, K) =
//             /  \                           VertexCount - Triangular(RowCount - I) + J
//          row 1 ...
//           /      \                     CornerB has index 0, CornerA index GridSize,
//   B (0,0,N) ---- A (0,N,0)             CornerC the last index.

#include <array>
#include <cstdint>

#include "terrain/vertex.h"
#include "terrain/wrap16.h"

namespace terrain {

// Coordinate value of a vertex that has not been computed yet; a vertex is unset when X is.
inline constexpr std::int16_t UnsetCoord = -30000;
// Capacity of the grid: the vertex count at the greatest depth, 8 plys.
inline constexpr std::uint16_t MaxVertices = 8385;
inline constexpr std::uint8_t MinPlys = 1;
inline constexpr std::uint8_t MaxPlys = 8;
// The depth the window starts with and the command line generates, unless told otherwise.
inline constexpr std::uint8_t DefaultPlys = 7;

inline constexpr TVertex UnsetVertex{UnsetCoord, UnsetCoord, UnsetCoord};

// Depth of the landscape, 1..8. Can differ from the grid's depth (GridSize) after the detail was
// changed without generating; GridSize always describes the grid in memory.
inline std::uint8_t Plys = 0;
inline std::uint16_t GridSize = 0;     // 2^(depth - 1): steps along each side
inline std::uint16_t RowCount = 0;     // GridSize + 1
inline std::uint16_t VertexCount = 0;  // Triangular(RowCount)
inline std::array<TVertex, MaxVertices> VertexGrid{};
inline TVertexAddr CornerA{};  // (0, N, 0), the front corner
inline TVertexAddr CornerB{};  // (0, 0, N), back right
inline TVertexAddr CornerC{};  // (N, 0, 0), back left

// The lattice helpers below run for every vertex of a generation and every corner of a facet, so
// they are defined here where every caller can inline them.

// n(n + 1) / 2, worked in 32 bits and returned as its low 16 bits.
inline std::uint16_t Triangular(std::uint16_t n) {
    const std::uint32_t wide = n;
    return WrapU16((wide * wide + wide) >> 1);
}

// The depth d of the grid in memory, 2^(d - 1) = GridSize; differs from Plys after a change of
// detail without a new landscape.
std::uint8_t GridDepth();

// Index of an address in VertexGrid, in wrapping 16-bit arithmetic; K is not read.
inline std::uint16_t VertexIndex(const TVertexAddr& a) {
    const std::uint16_t rowsFromI = WrapU16(std::uint32_t{RowCount} - a.I);
    return WrapU16(std::uint32_t{VertexCount} - Triangular(rowsFromI) + a.J);
}

// Field by field (a + b) / 2, rounded down; exact for the corners of an even lattice triangle.
inline TVertexAddr MidAddr(const TVertexAddr& a, const TVertexAddr& b) {
    return MakeAddr((a.I + b.I) >> 1, (a.J + b.J) >> 1, (a.K + b.K) >> 1);
}

// A copy of the vertex at a. An address whose index lies beyond the grid (one made for a lattice
// that has since been replaced) reads as an unset vertex instead of outside the array.
inline TVertex GetVertex(const TVertexAddr& a) {
    const std::uint16_t index = VertexIndex(a);
    return index < MaxVertices ? VertexGrid[index] : UnsetVertex;
}

// Stores v at a; a must be valid for the current GridSize.
inline void PutVertex(const TVertexAddr& a, const TVertex& v) { VertexGrid[VertexIndex(a)] = v; }

}  // namespace terrain

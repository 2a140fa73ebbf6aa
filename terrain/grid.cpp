#include "terrain/grid.h"

#include "terrain/wrap16.h"

namespace terrain {

std::uint16_t Triangular(std::uint16_t n) {
    const std::uint32_t wide = n;
    return WrapU16((wide * wide + wide) >> 1);
}

std::uint8_t GridDepth() {
    std::uint8_t depth = 1;
    while ((1u << (depth - 1)) < GridSize) ++depth;
    return depth;
}

std::uint16_t VertexIndex(const TVertexAddr& a) {
    const std::uint16_t rowsFromI = WrapU16(std::uint32_t{RowCount} - a.I);
    return WrapU16(std::uint32_t{VertexCount} - Triangular(rowsFromI) + a.J);
}

TVertexAddr MidAddr(const TVertexAddr& a, const TVertexAddr& b) {
    return MakeAddr((a.I + b.I) >> 1, (a.J + b.J) >> 1, (a.K + b.K) >> 1);
}

TVertex GetVertex(const TVertexAddr& a) {
    const std::uint16_t index = VertexIndex(a);
    return index < MaxVertices ? VertexGrid[index] : UnsetVertex;
}

void PutVertex(const TVertexAddr& a, const TVertex& v) { VertexGrid[VertexIndex(a)] = v; }

}  // namespace terrain

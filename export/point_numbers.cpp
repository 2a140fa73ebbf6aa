// The numbers of lattice points live in a ring of rows, one ring for the vertices and one for the
// coastline points of the edges, so that the vertices' numbers, which nearly every corner asks
// for, lie together in the cache. A row r of
// facets uses the points of its two rows of vertices and of the edges between and along them,
// and a coastline point may take the id of an edge beside it, one row further up; so at row r
// the rows r - 1 to r + 1 must be in hand, and a ring of four takes row r + 1 into the place of
// row r - 3.

#include "export/point_numbers.h"

#include <algorithm>

namespace exporter {

PointNumbers::PointNumbers(const PointLayout& layout, std::size_t slots)
    : layout_(layout),
      cells_(static_cast<std::uint32_t>(layout.cells)),
      slots_(slots),
      width_(static_cast<std::size_t>(layout.cells) + 1),
      movesInside_(!layout.keptInside.empty()),
      vertexRing_(RingRows * width_ * slots, Unnumbered),
      edgeRing_(EdgeKinds * RingRows * width_ * slots, Unnumbered),
      clearedThrough_(RingRows - 1),
      kept_(layout.kept.size() * slots, Unnumbered),
      bases_(layout.bases * slots, Unnumbered) {}

void PointNumbers::Begin(const SolidBlock& block) {
    if (block.kind != BlockKind::Surface) return;
    const std::size_t rowSize = width_ * slots_;
    const auto clear = [rowSize](std::vector<std::uint32_t>& ring, std::size_t row) {
        std::fill_n(ring.begin() + static_cast<std::ptrdiff_t>(row * rowSize), rowSize, Unnumbered);
    };
    while (clearedThrough_ < block.row + 1) {
        ++clearedThrough_;
        clear(vertexRing_, clearedThrough_ % RingRows);
        for (std::size_t kind = 0; kind < EdgeKinds; ++kind) {
            clear(edgeRing_, kind * RingRows + clearedThrough_ % RingRows);
        }
    }
}

std::uint32_t& PointNumbers::OtherEntry(PointId point, std::size_t slot) {
    if (IsBase(point)) return bases_[BaseIndex(point) * slots_ + slot];
    const std::uint32_t i = RowOf(point), j = ColumnOf(point);
    const auto it = std::ranges::lower_bound(layout_.kept, point);
    if (it != layout_.kept.end() && *it == point) {
        return kept_[static_cast<std::size_t>(it - layout_.kept.begin()) * slots_ + slot];
    }
    const std::size_t ringRow = i % RingRows;
    if (KindOf(point) == PointKind::Vertex) {
        return vertexRing_[(ringRow * width_ + j) * slots_ + slot];
    }
    const auto kind = static_cast<std::size_t>(KindOf(point)) - 1;
    return edgeRing_[((kind * RingRows + ringRow) * width_ + j) * slots_ + slot];
}

}  // namespace exporter

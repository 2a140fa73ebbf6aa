// The numbers of lattice points live in a ring of rows, one ring for each kind of point, so that
// the vertices' numbers, which nearly every corner asks for, lie together in the cache. A row r of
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
      ring_(RingRows * width_ * KindCount * slots, Unnumbered),
      clearedThrough_(RingRows - 1),
      kept_(layout.kept.size() * slots, Unnumbered),
      bases_(layout.bases * slots, Unnumbered) {}

void PointNumbers::Begin(const SolidBlock& block) {
    if (block.kind != BlockKind::Surface) return;
    const std::size_t rowSize = width_ * slots_;
    while (clearedThrough_ < block.row + 1) {
        ++clearedThrough_;
        for (std::size_t kind = 0; kind < KindCount; ++kind) {
            const std::size_t start = (kind * RingRows + clearedThrough_ % RingRows) * rowSize;
            std::fill_n(ring_.begin() + static_cast<std::ptrdiff_t>(start), rowSize, Unnumbered);
        }
    }
}

}  // namespace exporter

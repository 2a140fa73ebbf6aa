// The numbers of lattice points live in a ring of rows, one ring for each kind of point, so that
// the vertices' numbers, which nearly every corner asks for, lie together in the cache. A row r of
// facets uses the points of its two rows of vertices and of the edges between and along them,
// and a coastline point may take the id of an edge beside it, one row further up; so at row r
// the rows r - 1 to r + 1 must be in hand, and a ring of four takes row r + 1 into the place of
// row r - 3.
//
// A point that the walls or the repairs use after its rows keeps its number outside the ring,
// and has it in the ring while its row is there: it is moved in as the row comes and out as the
// row goes, so a corner in the rows in hand never asks whether its point is kept. The walls and
// the later blocks find every number outside the ring.

#include "export/point_numbers.h"

#include <algorithm>

namespace exporter {

PointNumbers::PointNumbers(const PointLayout& layout, std::size_t slots)
    : layout_(layout),
      cells_(static_cast<std::uint32_t>(layout.cells)),
      slots_(slots),
      width_(static_cast<std::size_t>(layout.cells) + 1),
      ring_(RingRows * width_ * KindCount * slots, Unnumbered),
      top_(RingRows - 1),
      kept_(layout.kept.size() * slots, Unnumbered),
      bases_(layout.bases * slots, Unnumbered) {}

void PointNumbers::Begin(const SolidBlock& block) {
    if (block.kind != BlockKind::Surface) {
        if (top_ > cells_ + RingRows) return;
        for (std::uint32_t row = top_ + 1 - RingRows; row <= top_; ++row) {
            MoveKept(row, Move::OutOfRing);
        }
        // No lattice row lies in the ring any more.
        top_ = cells_ + 2 * RingRows;
        return;
    }
    const std::size_t rowSize = width_ * slots_;
    while (top_ < block.row + 1) {
        MoveKept(top_ + 1 - RingRows, Move::OutOfRing);
        ++top_;
        for (std::size_t kind = 0; kind < KindCount; ++kind) {
            const std::size_t start = (kind * RingRows + top_ % RingRows) * rowSize;
            std::fill_n(ring_.begin() + static_cast<std::ptrdiff_t>(start), rowSize, Unnumbered);
        }
        MoveKept(top_, Move::IntoRing);
    }
}

std::uint32_t& PointNumbers::OtherEntry(PointId point, std::size_t slot) {
    if (IsBase(point)) return bases_[BaseIndex(point) * slots_ + slot];
    const auto it = std::ranges::lower_bound(layout_.kept, point);
    if (it != layout_.kept.end() && *it == point) {
        return kept_[static_cast<std::size_t>(it - layout_.kept.begin()) * slots_ + slot];
    }
    // No triangle of the rows in hand meets a point outside them that nothing keeps.
    return ring_[RingIndex(point, slot)];
}

void PointNumbers::MoveKept(std::uint32_t row, Move move) {
    // Ids sort by row, so a row's kept points lie together.
    const auto from = std::ranges::lower_bound(
        layout_.kept, LatticeId({std::int32_t(row), 0}, PointKind::Vertex));
    const auto to = std::ranges::lower_bound(
        layout_.kept, LatticeId({std::int32_t(row) + 1, 0}, PointKind::Vertex));
    for (auto it = from; it != to; ++it) {
        const std::size_t k = static_cast<std::size_t>(it - layout_.kept.begin()) * slots_;
        for (std::size_t slot = 0; slot < slots_; ++slot) {
            std::uint32_t& ring = ring_[RingIndex(*it, slot)];
            std::uint32_t& kept = kept_[k + slot];
            if (move == Move::IntoRing) {
                ring = kept;
            } else {
                kept = ring;
            }
        }
    }
}

}  // namespace exporter

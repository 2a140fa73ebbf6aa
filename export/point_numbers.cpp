// The numbers of lattice points live in a ring of rows. A row r of facets uses the points of its
// two rows of vertices and of the edges between and along them, and a coastline point may take
// the id of an edge beside it, one row further up; so at row r the rows r - 1 to r + 1 must be in
// hand, and a ring of four takes row r + 1 into the place of row r - 3.

#include "export/point_numbers.h"

#include <algorithm>
#include <limits>

#include "export/solid_plan.h"

namespace exporter {
namespace {

constexpr std::uint32_t Unnumbered = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t RingRows = 4;
constexpr std::size_t KindCount = 4;

}  // namespace

PointNumbers::PointNumbers(const Solid& solid, std::size_t slots)
    : plan_(*solid.plan_),
      slots_(slots),
      width_(static_cast<std::size_t>(plan_.cells) + 1),
      ring_(RingRows * width_ * KindCount * slots, Unnumbered),
      clearedThrough_(RingRows - 1),
      kept_(plan_.kept.size() * slots, Unnumbered),
      bases_(plan_.bases * slots, Unnumbered) {}

void PointNumbers::Begin(const SolidBlock& block) {
    if (block.kind != BlockKind::Surface) return;
    const std::size_t rowSize = width_ * KindCount * slots_;
    while (clearedThrough_ < block.row + 1) {
        ++clearedThrough_;
        const auto start =
            ring_.begin() + static_cast<std::ptrdiff_t>(clearedThrough_ % RingRows * rowSize);
        std::fill(start, start + static_cast<std::ptrdiff_t>(rowSize), Unnumbered);
    }
}

PointNumbers::Numbered PointNumbers::Number(PointId point, std::size_t slot) {
    std::uint32_t& entry = Entry(point, slot);
    if (entry != Unnumbered) return {entry, false};
    entry = count_++;
    return {entry, true};
}

std::uint32_t& PointNumbers::Entry(PointId point, std::size_t slot) {
    if (IsBase(point)) return bases_[BaseIndex(point) * slots_ + slot];
    const std::uint32_t i = RowOf(point), j = ColumnOf(point);
    const PointKind kind = KindOf(point);
    // Only the walls and the repairs meet a point after its rows: those on the outer edges,
    // coastline points, and what a repair moved.
    const bool outer = i == 0 || j == 0 || i + j == static_cast<std::uint32_t>(plan_.cells);
    if (kind != PointKind::Vertex || outer || std::ranges::binary_search(plan_.keptInside, point)) {
        const auto it = std::ranges::lower_bound(plan_.kept, point);
        if (it != plan_.kept.end() && *it == point) {
            return kept_[static_cast<std::size_t>(it - plan_.kept.begin()) * slots_ + slot];
        }
    }
    return ring_[((i % RingRows * width_ + j) * KindCount + static_cast<std::size_t>(kind)) *
                     slots_ +
                 slot];
}

}  // namespace exporter

#pragma once
// Numbers for a solid's points in the order a walk first meets them, as the indexed formats count
// their vertices. A number is held only while a walk can meet its point again: for the few rows
// of the lattice around the one in hand, and for the points that the walls and the repairs use
// after their rows, so the memory is a few rows of the lattice whatever its size.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "export/point_id.h"
#include "export/solid_block.h"

namespace exporter {

// Which points a walk meets again after their rows, as a solid's plan knows them.
struct PointLayout {
    std::int32_t cells = 0;
    std::vector<PointId> kept;        // sorted
    std::vector<PointId> keptInside;  // the vertices inside the lattice among them
    std::size_t bases = 0;            // the base's points and its centre
};

class PointNumbers {
public:
    // slots: how many numbers a point may take (one per part for a format that gives a point a
    // vertex per part). Each walk needs numbers of its own (Solid::Numbers).
    PointNumbers(const PointLayout& layout, std::size_t slots);

    // Called with each block of the walk before its corners are numbered.
    void Begin(const SolidBlock& block);

    struct Numbered {
        std::uint32_t number;
        bool first;  // the walk meets the point (in this slot) for the first time
    };
    Numbered Number(PointId point, std::size_t slot = 0) {
        std::uint32_t& entry = Entry(point, slot);
        if (entry != Unnumbered) return {entry, false};
        entry = count_++;
        return {entry, true};
    }

    // How many numbers have been given.
    std::uint32_t Count() const { return count_; }

private:
    static constexpr std::uint32_t Unnumbered = ~std::uint32_t{0};
    static constexpr std::uint32_t RingRows = 4;
    static constexpr std::size_t KindCount = 4;

    std::uint32_t& Entry(PointId point, std::size_t slot) {
        if (IsBase(point)) return bases_[BaseIndex(point) * slots_ + slot];
        const std::uint32_t i = RowOf(point), j = ColumnOf(point);
        const auto kind = static_cast<std::size_t>(KindOf(point));
        // Only the walls and the repairs meet a point after its rows: those on the outer edges,
        // coastline points, and what a repair moved.
        if (kind != 0 || i == 0 || j == 0 || i + j == cells_ || MovedInside(point)) {
            const auto it = std::ranges::lower_bound(layout_.kept, point);
            if (it != layout_.kept.end() && *it == point) {
                return kept_[static_cast<std::size_t>(it - layout_.kept.begin()) * slots_ + slot];
            }
        }
        return ring_[((kind * RingRows + i % RingRows) * width_ + j) * slots_ + slot];
    }

    bool MovedInside(PointId point) const {
        return !layout_.keptInside.empty() && std::ranges::binary_search(layout_.keptInside, point);
    }

    const PointLayout& layout_;
    std::uint32_t cells_;
    std::size_t slots_;
    std::size_t width_;
    std::vector<std::uint32_t> ring_;
    std::uint32_t clearedThrough_;
    std::vector<std::uint32_t> kept_;
    std::vector<std::uint32_t> bases_;
    std::uint32_t count_ = 0;
};

}  // namespace exporter

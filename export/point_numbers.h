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
    static constexpr std::size_t EdgeKinds = 3;  // Row, Column and Diagonal

    std::uint32_t& Entry(PointId point, std::size_t slot) {
        const std::uint32_t i = RowOf(point), j = ColumnOf(point);
        // Nearly every corner is a vertex inside the lattice, which only its own rows meet; the
        // walls and the repairs meet a point after its rows: a base point, one on the outer
        // edges, a coastline point, or a vertex a repair moved.
        const bool innerVertex = (point.value & (BaseBit | 3u)) == 0 && i != 0 && j != 0 &&
                                 i + j != cells_ && (!movesInside_ || !MovedInside(point));
        if (innerVertex) [[likely]] {
            return vertexRing_[((i % RingRows) * width_ + j) * slots_ + slot];
        }
        return OtherEntry(point, slot);
    }

    std::uint32_t& OtherEntry(PointId point, std::size_t slot);

    bool MovedInside(PointId point) const {
        return std::ranges::binary_search(layout_.keptInside, point);
    }

    const PointLayout& layout_;
    std::uint32_t cells_;
    std::size_t slots_;
    std::size_t width_;
    bool movesInside_;
    // The numbers of the rows in hand, in a ring of rows: the vertices' apart from the coastline
    // points', so that the vertices' numbers, which nearly every corner asks for, lie together.
    std::vector<std::uint32_t> vertexRing_;
    std::vector<std::uint32_t> edgeRing_;
    std::uint32_t clearedThrough_;
    std::vector<std::uint32_t> kept_;
    std::vector<std::uint32_t> bases_;
    std::uint32_t count_ = 0;
};

}  // namespace exporter

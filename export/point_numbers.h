#pragma once
// Numbers for a solid's points in the order a walk first meets them, as the indexed formats count
// their vertices. A number is held only while a walk can meet its point again: for the few rows
// of the lattice around the one in hand, and for the points that the walls and the repairs use
// after their rows, so the memory is a few rows of the lattice whatever its size.

#include <array>
#include <cstdint>
#include <vector>

#include "export/point_id.h"
#include "export/solid_block.h"

namespace exporter {

// Which points a walk meets again after their rows, as a solid's plan knows them.
struct PointLayout {
    std::int32_t cells = 0;
    std::vector<PointId> kept;  // sorted
    std::size_t bases = 0;      // the base's points and its centre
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
        std::uint32_t& entry = Entry(point, slot, top_);
        if (entry != Unnumbered) return {entry, false};
        entry = count_++;
        return {entry, true};
    }

    // The numbers of a triangle's three corners in one slot, in turn, calling first(k) for each
    // corner k whose point the walk meets for the first time. Numbered together, the three keep
    // the ring's top row and the count in registers, where the store of each number, or a store
    // of first's, could reach them and have them read again for every corner.
    template <typename First>
    std::array<std::uint32_t, 3> NumberTriangle(const std::array<PointId, 3>& corners,
                                                std::size_t slot, First&& first) {
        const std::uint32_t top = top_;
        std::uint32_t count = count_;
        std::array<std::uint32_t, 3> numbers{};
        for (std::size_t k = 0; k < 3; ++k) {
            const PointId point = corners[k];
            std::uint32_t& entry = Entry(point, slot, top);
            if (entry == Unnumbered) {
                entry = count++;
                first(k);
            }
            numbers[k] = entry;
        }
        count_ = count;
        return numbers;
    }

    // How many numbers have been given.
    std::uint32_t Count() const { return count_; }

private:
    static constexpr std::uint32_t Unnumbered = ~std::uint32_t{0};
    static constexpr std::uint32_t RingRows = 4;
    static constexpr std::size_t KindCount = 4;

    // Every point of the rows in the ring, top - 3 to top, has its number there, so nearly
    // every corner costs one test; a base point's row lies past every row. The top row is
    // top_, passed in so that a caller may hold it in a register.
    std::uint32_t& Entry(PointId point, std::size_t slot, std::uint32_t top) {
        if (top - RowOf(point) < RingRows) [[likely]] {
            return ring_[RingIndex(point, slot)];
        }
        return OtherEntry(point, slot);
    }

    std::size_t RingIndex(PointId point, std::size_t slot) const {
        const auto kind = static_cast<std::size_t>(KindOf(point));
        return ((kind * RingRows + RowOf(point) % RingRows) * width_ + ColumnOf(point)) * slots_ +
               slot;
    }

    std::uint32_t& OtherEntry(PointId point, std::size_t slot);

    // The kept points' numbers go into the ring with their row and back out with it.
    enum class Move : std::uint8_t { IntoRing, OutOfRing };
    void MoveKept(std::uint32_t row, Move move);

    const PointLayout& layout_;
    std::uint32_t cells_;
    std::size_t slots_;
    std::size_t width_;
    std::vector<std::uint32_t> ring_;
    std::uint32_t top_;
    std::vector<std::uint32_t> kept_;
    std::vector<std::uint32_t> bases_;
    std::uint32_t count_ = 0;
};

}  // namespace exporter

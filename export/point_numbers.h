#pragma once
// Numbers for a solid's points in the order a walk first meets them, as the indexed formats count
// their vertices. A number is held only while a walk can meet its point again: for the few rows
// of the lattice around the one in hand, and for the points that the walls and the repairs use
// after their rows, so the memory is a few rows of the lattice whatever its size.

#include <cstdint>
#include <vector>

#include "export/solid.h"

namespace exporter {

class PointNumbers {
public:
    // slots: how many numbers a point may take (one per part for a format that colours its
    // vertices by part). Each walk needs numbers of its own.
    PointNumbers(const Solid& solid, std::size_t slots);

    // Called with each block of the walk before its corners are numbered.
    void Begin(const SolidBlock& block);

    struct Numbered {
        std::uint32_t number;
        bool first;  // the walk meets the point (in this slot) for the first time
    };
    Numbered Number(PointId point, std::size_t slot = 0);

    // How many numbers have been given.
    std::uint32_t Count() const { return count_; }

private:
    std::uint32_t& Entry(PointId point, std::size_t slot);

    const SolidPlan& plan_;
    std::size_t slots_;
    std::size_t width_;
    std::vector<std::uint32_t> ring_;
    std::uint32_t clearedThrough_;
    std::vector<std::uint32_t> kept_;
    std::vector<std::uint32_t> bases_;
    std::uint32_t count_ = 0;
};

}  // namespace exporter

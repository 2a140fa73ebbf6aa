#pragma once
// The landscape's midpoint displacement carried on past its grid, for the exports only. Every
// landscape vertex keeps its place and height; each new vertex is the mean of its edge's two ends
// plus a triangular offset whose amplitude keeps halving level by level, so the detail goes on as
// the same fractal. A refined vertex's ground position follows from the landscape's vertices and
// its address alone, so only its height is stored, as a float.

#include <cstdint>
#include <vector>

#include "export/large_array.h"
#include "export/progress.h"

namespace exporter {

inline constexpr std::uint8_t MaxRefine = 5;

// The refinement's random offsets, from a generator of their own (splitmix64), never from the
// landscape's sequence. A vertex's offset is splitmix64's output number index + 1 for its index
// in the refined lattice, so it depends on the seed and the vertex's place alone and never on the
// order in which the vertices are made; the same seed gives the same offsets on every machine.
class RefineRandom {
public:
    explicit RefineRandom(std::uint64_t seed) : seed_(seed) {}

    // (u1 + u2 - 1) * amplitude with u1 and u2 uniform in [0, 1), the two 32-bit halves of the
    // vertex's draw: the landscape's triangular offset in real numbers, in -amplitude ..
    // amplitude.
    double Offset(std::uint64_t vertex, double amplitude) const {
        std::uint64_t z = seed_ + (vertex + 1) * 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        // The sum of the halves has 33 bits: signed, it converts in one instruction.
        const auto halves = static_cast<std::int64_t>((z >> 32) + (z & 0xFFFFFFFFu));
        return (static_cast<double>(halves) * 0x1p-32 - 1.0) * amplitude;
    }

private:
    std::uint64_t seed_;
};

// FNV-1a (64 bits) of the landscape in memory as its file holds it: the grid's depth byte, then
// X, Y and Z of each vertex as little-endian 16-bit values. A generated landscape and the same
// landscape loaded from its file therefore refine alike.
std::uint64_t LandscapeHash();

// Ground position of a refined vertex, in world units. Exact: the means of integer positions
// over at most 2^12 steps are sums of small binary fractions.
struct GroundPoint {
    double X;
    double Y;
};

// The grid in memory refined `levels` levels further, as a lattice of the same shape with Side()
// steps along each side. Reads the grid's positions as it goes, so it holds only while the grid
// stays as it was.
class RefinedLattice {
public:
    // levels 0..MaxRefine; 0 is the landscape itself, with no random draws. The first new level
    // uses Amplitude[1], the entry after the landscape's last, and each further level half of
    // the one before. Tells progress the strips between the landscape's rows as they are done.
    RefinedLattice(std::uint8_t levels, std::uint64_t seed, const WorkProgress& progress = {});

    std::uint8_t Levels() const { return levels_; }
    std::uint32_t Side() const { return side_; }

    // Row i (the share of CornerC) and column j (of CornerA), i + j <= Side().
    float Z(std::uint32_t i, std::uint32_t j) const { return heights_[RowStart(i) + j]; }
    GroundPoint Ground(std::uint32_t i, std::uint32_t j) const;
    // The same for a whole row, j from 0 to Side() - i, for little more than the landscape's two
    // rows around it.
    void GroundRow(std::uint32_t i, std::vector<GroundPoint>& out) const;

    // The lowest and highest heights of the refined surface.
    float Lowest() const { return lowest_; }
    float Highest() const { return highest_; }

private:
    std::size_t RowStart(std::uint32_t i) const {
        return std::size_t{i} * (2 * std::size_t{side_} + 3 - i) / 2;
    }

    std::uint8_t levels_;
    std::uint32_t side_;
    LargeArray<float> heights_;  // row by row, as the grid lies in memory
    float lowest_ = 0;
    float highest_ = 0;
};

}  // namespace exporter

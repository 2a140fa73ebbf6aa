// Refinement goes level by level over one array in the grid's own row order. At level r the new
// vertices are those of the lattice of step h = 2^(levels - r) that are not on the lattice of
// step 2h, and each lies halfway along one edge of the coarser lattice:
//
//     i even, j odd (counted in h): between (i, j - h) and (i, j + h)
//     i odd, j even: between (i - h, j) and (i + h, j)
//     i odd, j odd:  between (i - h, j + h) and (i + h, j - h)
//
// A vertex between two rows of the landscape depends only on vertices between the same two rows,
// so the lattice is refined one such strip at a time, all levels while the strip is in the cache,
// after the strip's lower row has been refined along itself. Each offset is keyed by its vertex,
// so this order changes no height. Sums and halves are worked in double and stored as float, in a
// fixed order, so every machine gets the same heights.

#include "export/refine.h"

#include <algorithm>
#include <array>
#include <vector>

#include "terrain/generate.h"
#include "terrain/grid.h"

namespace exporter {
namespace {

terrain::TVertex At(std::uint32_t i, std::uint32_t j) {
    return terrain::GetVertex(
        terrain::MakeAddr(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                          static_cast<std::int32_t>(terrain::GridSize - i - j)));
}

// The ground position of the refined vertex (i, j), from the landscape's vertices vertex(gi, gj)
// of the facet it lies in.
template <typename VertexAt>
GroundPoint GroundAmong(std::uint8_t levels, std::uint32_t i, std::uint32_t j, VertexAt&& vertex) {
    // The stride is a power of two: shifts and masks, which cost a fraction of a division.
    const std::uint32_t stride = 1u << levels;
    const std::uint32_t gi = i >> levels, gj = j >> levels;
    const std::uint32_t a = i & (stride - 1), b = j & (stride - 1);
    if (a == 0 && b == 0) {
        const terrain::TVertex v = vertex(gi, gj);
        return {static_cast<double>(v.X), static_cast<double>(v.Y)};
    }
    // Inside the landscape facet (gi, gj), (gi + 1, gj), (gi, gj + 1) when a + b <= stride, else
    // inside (gi + 1, gj + 1), (gi, gj + 1), (gi + 1, gj), counted back from its first corner.
    const bool up = a + b <= stride;
    const terrain::TVertex o = up ? vertex(gi, gj) : vertex(gi + 1, gj + 1);
    const terrain::TVertex p = up ? vertex(gi + 1, gj) : vertex(gi, gj + 1);
    const terrain::TVertex q = up ? vertex(gi, gj + 1) : vertex(gi + 1, gj);
    const double s = 1.0 / stride;
    const double da = (up ? a : stride - a) * s, db = (up ? b : stride - b) * s;
    return {o.X + da * (p.X - o.X) + db * (q.X - o.X), o.Y + da * (p.Y - o.Y) + db * (q.Y - o.Y)};
}

}  // namespace

std::uint64_t LandscapeHash() {
    std::uint64_t hash = 0xCBF29CE484222325u;
    const auto add = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001B3u;
    };
    add(terrain::GridDepth());
    for (std::size_t k = 0; k < terrain::VertexCount; ++k) {
        const terrain::TVertex& v = terrain::VertexGrid[k];
        for (const std::int16_t c : {v.X, v.Y, v.Z}) {
            const auto u = static_cast<std::uint16_t>(c);
            add(static_cast<std::uint8_t>(u & 0xFFu));
            add(static_cast<std::uint8_t>(u >> 8));
        }
    }
    return hash;
}

RefinedLattice::RefinedLattice(std::uint8_t levels, std::uint64_t seed,
                               const WorkProgress& progress)
    : levels_(levels),
      side_(std::uint32_t{terrain::GridSize} << levels),
      heights_(RowStart(side_ + 1), Pages::Huge) {
    const std::uint32_t stride = 1u << levels;
    float low = At(0, 0).Z, high = low;
    for (std::uint32_t i = 0; i <= terrain::GridSize; ++i) {
        float* row = &heights_[RowStart(i * stride)];
        for (std::uint32_t j = 0; i + j <= terrain::GridSize; ++j) {
            const float z = At(i, j).Z;
            row[j * stride] = z;
            low = std::min(low, z);
            high = std::max(high, z);
        }
    }

    // The first new level uses the amplitude table's entry after the landscape's last, and each
    // further level half of the one before: the amplitude of step h is that entry times 2h /
    // stride.
    const RefineRandom random(seed);
    const double first = terrain::Amplitude[1];
    float* const z = heights_.Data();
    // The new vertices of step h on row i, each the mean of its edge's ends plus its offset. The
    // row keeps its own extremes, which no store into the heights can touch.
    const auto refineRow = [&](std::uint32_t i, std::uint32_t h) {
        const double amplitude = first * (2.0 * h / stride);
        float rowLow = low, rowHigh = high;
        const auto make = [&](float* at, float a, float b) {
            const auto vertex = static_cast<std::uint64_t>(at - z);
            const auto v = static_cast<float>(0.5 * (double{a} + double{b}) +
                                              random.Offset(vertex, amplitude));
            *at = v;
            rowLow = std::min(rowLow, v);
            rowHigh = std::max(rowHigh, v);
        };
        float* row = &z[RowStart(i)];
        if ((i / h) % 2 == 0) {
            for (std::uint32_t j = h; i + j <= side_; j += 2 * h)
                make(&row[j], row[j - h], row[j + h]);
        } else {
            const float* above = &z[RowStart(i - h)];
            const float* below = &z[RowStart(i + h)];
            for (std::uint32_t j = 0; i + j <= side_; j += 2 * h) {
                make(&row[j], above[j], below[j]);
                if (i + j + h <= side_) make(&row[j + h], below[j], above[j + 2 * h]);
            }
        }
        low = rowLow;
        high = rowHigh;
    };
    const auto refineAlong = [&](std::uint32_t i) {
        for (std::uint32_t h = stride / 2; h >= 1; h /= 2) refineRow(i, h);
    };

    refineAlong(0);
    for (std::uint32_t top = 0; top < side_; top += stride) {
        refineAlong(top + stride);
        for (std::uint32_t h = stride / 2; h >= 1; h /= 2) {
            for (std::uint32_t i = top + h; i < top + stride; i += h) refineRow(i, h);
        }
        if (progress) progress(top / stride + 1, terrain::GridSize);
    }
    lowest_ = low;
    highest_ = high;
}

GroundPoint RefinedLattice::Ground(std::uint32_t i, std::uint32_t j) const {
    return GroundAmong(levels_, i, j, At);
}

void RefinedLattice::GroundRow(std::uint32_t i, std::vector<GroundPoint>& out) const {
    // Row i lies between the landscape's rows gi and gi + 1 (the last row, on gi alone).
    const std::uint32_t gi = i >> levels_;
    std::array<std::vector<terrain::TVertex>, 2> rows;
    for (std::uint32_t r = 0; r < 2 && gi + r <= terrain::GridSize; ++r) {
        for (std::uint32_t gj = 0; gi + r + gj <= terrain::GridSize; ++gj) {
            rows[r].push_back(At(gi + r, gj));
        }
    }
    const auto vertex = [&rows, gi](std::uint32_t row, std::uint32_t column) {
        return rows[row - gi][column];
    };
    out.clear();
    const std::uint32_t stride = 1u << levels_, a = i & (stride - 1);
    if (a == 0) {
        for (std::uint32_t j = 0; i + j <= side_; ++j)
            out.push_back(GroundAmong(levels_, i, j, vertex));
        return;
    }
    // Off the landscape's rows, each of the landscape's facets along the row gives a stretch of
    // points, whose terms that do not change along it are worked out once: the sums are the
    // same, in the same order, as GroundAmong's.
    const double s = 1.0 / stride;
    const auto stretch = [&](const terrain::TVertex& o, const terrain::TVertex& p,
                             const terrain::TVertex& q, double da, std::uint32_t from,
                             std::uint32_t to, bool up) {
        const double x = o.X + da * (p.X - o.X), y = o.Y + da * (p.Y - o.Y);
        const auto qx = static_cast<double>(q.X - o.X), qy = static_cast<double>(q.Y - o.Y);
        for (std::uint32_t b = from; b <= to; ++b) {
            const double db = (up ? b : stride - b) * s;
            out.push_back({x + db * qx, y + db * qy});
        }
    };
    for (std::uint32_t gj = 0; gi + gj < terrain::GridSize; ++gj) {
        stretch(vertex(gi, gj), vertex(gi + 1, gj), vertex(gi, gj + 1), a * s, 0, stride - a, true);
        if (gi + gj + 1 < terrain::GridSize) {
            stretch(vertex(gi + 1, gj + 1), vertex(gi, gj + 1), vertex(gi + 1, gj),
                    (stride - a) * s, stride - a + 1, stride - 1, false);
        }
    }
}

}  // namespace exporter

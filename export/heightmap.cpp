// Why the mapping of whole heights can be undone exactly: over a range R = highest - lowest of at
// most 65534 the grays step by 65534 / R >= 1, and the rounding moves a gray by at most 1/2, which
// maps back to at most R / 131068 < 1/2 of a height unit (none at all when R = 65534). Rounding
// the inverse therefore lands on the height itself. Only the one range the 16-bit heights allow
// beyond that, R = 65535, has more heights than grays; the sidecar says so. Refined and resampled
// heights are real numbers, which a gray gives back to within half a step.
//
// The ground layout is drawn facet by facet of the landscape: in each row of cells the facet's
// three edges bound the stretch of centres inside it exactly, in integers scaled by twice the
// cell count, so a centre on an edge shared by two facets is inside at least one of them and no
// cell inside the triangle is missed, whatever the lattice's shape. A cell is given its height
// once, by the one facet that keeps it, and a facet passes over the cells others took in a step,
// so a file whose facets overlap across the whole map costs little more than one whose facets
// tile it. Inside the facet the refined lattice is affine, so the centre's place in it follows
// from its barycentric coordinates, and the height from the refined facet it falls in.

#include "export/heightmap.h"

#include <algorithm>
#include <span>

#include "export/bytes.h"
#include "export/decimal.h"
#include "export/empty_cells.h"
#include "terrain/grid.h"
#include "terrain/rounding.h"

namespace exporter {
namespace {

constexpr double GraySteps = 65534;

terrain::TVertex GridVertex(std::int32_t i, std::int32_t j) {
    return terrain::GetVertex(terrain::MakeAddr(i, j, terrain::GridSize - i - j));
}

// floor(n / d) and ceil(n / d) for d > 0.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) { return n / d - (n % d < 0 ? 1 : 0); }
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

// A landscape facet and where it lies in the refined lattice: its first corner's lattice place
// and the directions in which its other two corners lie (+1 for the upward facet, -1 for the
// downward one).
struct Facet {
    terrain::TVertex corner[3];
    std::int64_t i0, j0, step;
};

// The height at place (a, b) of the facet, counted in refined steps from its first corner toward
// its second and its third, interpolated on the refined facet it falls in.
double SurfaceHeight(const RefinedLattice& lattice, const Facet& f, double a, double b) {
    const double stride = static_cast<double>(1u << lattice.Levels());
    a = std::max(a, 0.0);
    b = std::max(b, 0.0);
    if (a + b > stride) {
        const double shrink = stride / (a + b);
        a *= shrink;
        b *= shrink;
    }
    const auto last = static_cast<std::int64_t>(stride) - 1;
    const std::int64_t ai = std::min(static_cast<std::int64_t>(a), last);
    const std::int64_t bi = std::min(static_cast<std::int64_t>(b), last - ai);
    double fa = a - static_cast<double>(ai), fb = b - static_cast<double>(bi);
    const auto z = [&](std::int64_t u, std::int64_t v) {
        return double{lattice.Z(static_cast<std::uint32_t>(f.i0 + f.step * u),
                                static_cast<std::uint32_t>(f.j0 + f.step * v))};
    };
    if (fa + fb > 1 && ai + bi == last) {
        // Beyond the facet's far edge only by rounding: back onto it.
        const double sum = fa + fb;
        fa /= sum;
        fb /= sum;
    }
    if (fa + fb <= 1) {
        return z(ai, bi) * (1 - fa - fb) + z(ai + 1, bi) * fa + z(ai, bi + 1) * fb;
    }
    return z(ai + 1, bi) * (1 - fb) + z(ai, bi + 1) * (1 - fa) + z(ai + 1, bi + 1) * (fa + fb - 1);
}

// The cells of the ground square, with every length scaled by 2 * cells so that cell centres and
// vertices alike are integers: centre (r, k) lies at X = 2n minX + (2k + 1) L and
// Y = 2n (minY + L) - (2r + 1) L.
struct GroundGrid {
    std::int64_t cells, side, minX, topY;  // side L; topY = minY + L

    std::int64_t Scaled(std::int16_t v) const { return 2 * cells * v; }
};

// One edge a -> b of a facet as a function of the cell centres, twice the signed area of
// (a, b, centre) over 2n: value(k, r) = at00 - 2L (dx r + dy k), with dx and dy the edge's own
// differences. Each term stays below 2^48 whatever the coordinates, for a centre's offset from a
// vertex is at most 2n * 65535 + L in the scaled units. The facet's orientation (+1 or -1) names
// the side of the edge that is inside: orientation * value >= 0, which in whole numbers is
// orientation * (dy k + dx r) <= floor(orientation * at00 / 2L).
class EdgeFunction {
public:
    EdgeFunction(const GroundGrid& g, const terrain::TVertex& a, const terrain::TVertex& b,
                 std::int64_t orientation)
        : dx_(std::int64_t{b.X} - a.X), dy_(std::int64_t{b.Y} - a.Y), twoL_(2 * g.side) {
        const std::int64_t x0 = 2 * g.cells * (g.minX - a.X) + g.side;
        const std::int64_t y0 = 2 * g.cells * (g.topY - a.Y) - g.side;
        at00_ = dx_ * y0 - dy_ * x0;
        kStep_ = orientation * dy_;
        rStep_ = orientation * dx_;
        bound_ = FloorDiv(orientation * at00_, twoL_);
    }

    std::int64_t At(std::int64_t k, std::int64_t r) const {
        return at00_ - twoL_ * (dx_ * r + dy_ * k);
    }

    // Narrows from..to, columns of row r, to those inside the edge.
    void Clip(std::int64_t r, std::int64_t& from, std::int64_t& to) const {
        const std::int64_t limit = bound_ - rStep_ * r;
        if (kStep_ > 0) {
            to = std::min(to, FloorDiv(limit, kStep_));
        } else if (kStep_ < 0) {
            from = std::max(from, CeilDiv(-limit, -kStep_));
        } else if (limit < 0) {
            to = from - 1;
        }
    }

private:
    std::int64_t dx_, dy_, twoL_, at00_;
    std::int64_t kStep_, rStep_, bound_;  // inside: kStep k + rStep r <= bound
};

// Gives each empty cell whose centre lies in the facet (its edges included) the height there, and
// takes it: only the facet that comes first here can give a cell its height. Row by row the
// facet's edges bound a stretch of columns, exactly, in whole numbers, and only the cells of the
// stretch still empty are visited, so a facet over cells already taken costs a step a row.
void DrawFacet(const RefinedLattice& lattice, const GroundGrid& g, const Facet& f,
               EmptyCells& empty, Heightmap& map) {
    const terrain::TVertex &o = f.corner[0], &p = f.corner[1], &q = f.corner[2];
    const std::int64_t area =
        std::int64_t{p.X - o.X} * (q.Y - o.Y) - std::int64_t{p.Y - o.Y} * (q.X - o.X);
    if (area == 0) return;
    const std::int64_t orientation = area > 0 ? 1 : -1;
    const EdgeFunction edges[3] = {
        {g, p, q, orientation}, {g, q, o, orientation}, {g, o, p, orientation}};
    const auto [yLow, yHigh] = std::minmax({o.Y, p.Y, q.Y});
    const std::int64_t twoL = 2 * g.side, last = g.cells - 1;
    // The rows whose centres' Y lies within the facet's.
    const std::int64_t top = 2 * g.cells * g.topY - g.side;
    const std::int64_t rLow = std::max<std::int64_t>(0, CeilDiv(top - g.Scaled(yHigh), twoL));
    const std::int64_t rHigh = std::min(last, FloorDiv(top - g.Scaled(yLow), twoL));
    const double stride = static_cast<double>(1u << lattice.Levels());
    // Twice the facet's area in the units of the edge functions.
    const double total = static_cast<double>(area) * static_cast<double>(2 * g.cells);
    for (std::int64_t r = rLow; r <= rHigh; ++r) {
        std::int64_t from = 0, to = last;
        for (const EdgeFunction& edge : edges) edge.Clip(r, from, to);
        if (from > to) continue;
        const auto row = static_cast<std::uint32_t>(r);
        for (auto k =
                 empty.First(row, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
             k; k = empty.First(row, *k + 1, static_cast<std::uint32_t>(to))) {
            const double height =
                SurfaceHeight(lattice, f, stride * static_cast<double>(edges[1].At(*k, r)) / total,
                              stride * static_cast<double>(edges[2].At(*k, r)) / total);
            map.gray[static_cast<std::size_t>(r * g.cells + *k)] =
                GrayOf(height, map.lowest, map.highest);
            empty.Take(row, *k);
        }
    }
}

}  // namespace

std::uint16_t GrayOf(double z, double lowest, double highest) {
    const double range = highest - lowest;
    if (!(range > 0)) return 1;
    const double steps = (z - lowest) * GraySteps / range;
    // Written so that a height outside the range, or no number at all, still gets a gray.
    if (!(steps > 0)) return 1;
    if (!(steps < GraySteps)) return 65535;
    return static_cast<std::uint16_t>(1 + terrain::RoundHalfAway(steps));
}

Heightmap LatticeHeightmap(const RefinedLattice& lattice) {
    const terrain::TVertex corner = GridVertex(0, 0);
    Heightmap map{static_cast<std::uint16_t>(lattice.Side() + 1),
                  {},
                  lattice.Lowest(),
                  lattice.Highest(),
                  Layout::Lattice,
                  0,
                  {static_cast<double>(corner.X), static_cast<double>(corner.Y)},
                  lattice.Levels() == 0};
    map.gray.assign(std::size_t{map.side} * map.side, 0);
    for (std::uint32_t i = 0; i <= lattice.Side(); ++i) {
        std::uint16_t* row = &map.gray[std::size_t{i} * map.side];
        for (std::uint32_t j = 0; i + j <= lattice.Side(); ++j) {
            row[j] = GrayOf(lattice.Z(i, j), map.lowest, map.highest);
        }
    }
    return map;
}

std::optional<Heightmap> GroundHeightmap(const RefinedLattice& lattice, std::uint16_t cells) {
    const auto grid = std::span(terrain::VertexGrid).first(terrain::VertexCount);
    const auto [left, right] = std::ranges::minmax(grid, {}, &terrain::TVertex::X);
    const auto [bottom, top] = std::ranges::minmax(grid, {}, &terrain::TVertex::Y);
    const std::int64_t side =
        std::max(std::int64_t{right.X} - left.X, std::int64_t{top.Y} - bottom.Y);
    if (side == 0) return std::nullopt;
    const GroundGrid g{cells, side, left.X, std::int64_t{bottom.Y} + side};
    const double cellSize = static_cast<double>(side) / cells;
    Heightmap map{cells,
                  {},
                  lattice.Lowest(),
                  lattice.Highest(),
                  Layout::Ground,
                  cellSize,
                  {left.X + cellSize / 2, static_cast<double>(g.topY) - cellSize / 2},
                  false};
    map.gray.assign(std::size_t{cells} * cells, 0);

    // Where facets overlap, as they may in a file made by hand, each cell has the height of the
    // last of them in the grid's order; they are drawn from the last to the first, and the first
    // to reach a cell keeps it.
    EmptyCells empty(cells);
    const std::int64_t stride = std::int64_t{1} << lattice.Levels();
    const std::int32_t n = terrain::GridSize;
    for (std::int32_t i = n - 1; i >= 0; --i) {
        for (std::int32_t j = n - 1 - i; j >= 0; --j) {
            if (i + j + 2 <= n) {
                DrawFacet(lattice, g,
                          {{GridVertex(i + 1, j + 1), GridVertex(i, j + 1), GridVertex(i + 1, j)},
                           (i + 1) * stride,
                           (j + 1) * stride,
                           -1},
                          empty, map);
            }
            DrawFacet(lattice, g,
                      {{GridVertex(i, j), GridVertex(i + 1, j), GridVertex(i, j + 1)},
                       i * stride,
                       j * stride,
                       1},
                      empty, map);
        }
    }
    return map;
}

std::string PgmBytes(const Heightmap& map) {
    std::string out =
        "P5\n" + std::to_string(map.side) + " " + std::to_string(map.side) + "\n65535\n";
    for (const std::uint16_t g : map.gray) PutU16BigEndian(out, g);
    return out;
}

std::string R16Bytes(const Heightmap& map) {
    std::string out;
    out.reserve(2 * map.gray.size());
    for (const std::uint16_t g : map.gray) PutU16LittleEndian(out, g);
    return out;
}

std::string SidecarJson(const Heightmap& map, const SidecarFacts& facts) {
    const double range = map.highest - map.lowest;
    const bool exact = map.wholeHeights && range <= GraySteps;
    const bool ground = map.layout == Layout::Ground;
    std::string out = "{\n";
    const auto key = [&out](std::string_view name, const std::string& value) {
        out.append("  \"").append(name).append("\": ").append(value).append(",\n");
    };
    key("plys", std::to_string(facts.plys));
    if (facts.seed) key("seed", std::to_string(*facts.seed));
    if (facts.roughness) key("roughness", Decimal(*facts.roughness));
    key("sea_level", std::to_string(facts.seaLevel));
    key("world_scale", std::to_string(facts.worldScale));
    key("refine", std::to_string(facts.refine));
    key("lowest", Decimal(map.lowest));
    key("highest", Decimal(map.highest));
    key("width", std::to_string(map.side));
    key("height", std::to_string(map.side));
    key("layout", ground ? "\"ground\"" : "\"lattice\"");
    key("cell_size", ground ? Decimal(map.cellSize) : "null");
    if (facts.longerSideMm) {
        key("cell_size_mm", ground ? Decimal(*facts.longerSideMm / map.side) : "null");
    }
    key("origin", "[" + Decimal(map.origin[0]) + ", " + Decimal(map.origin[1]) + "]");
    key("nodata", "0");
    key("offset", Decimal(map.lowest - range / GraySteps));
    key("scale", Decimal(range / GraySteps));
    out += "  \"gray_to_height\": \"";
    if (ground) {
        out += "pixel (row R, column C) is the ground cell whose centre lies at "
               "X = origin[0] + C * cell_size, Y = origin[1] - R * cell_size; gray 0 lies outside "
               "the triangle; otherwise height = offset + scale * gray, in world units, within "
               "scale / 2 of the surface's height at the centre";
    } else if (!map.wholeHeights) {
        out += "pixel (row I, column J) is the vertex of the lattice refined " +
               std::to_string(facts.refine) +
               " levels past the landscape, I steps toward corner C and J toward corner A; gray 0 "
               "lies outside the triangle; otherwise height = offset + scale * gray, in world "
               "units, within scale / 2 of the vertex's height";
    } else {
        out += "pixel (row I, column J) is the lattice vertex I steps toward corner C and J toward "
               "corner A; gray 0 lies outside the triangle; otherwise "
               "height = lowest + round((gray - 1) * (highest - lowest) / 65534), halves rounded "
               "up, in world units; a flat landscape is gray 1 throughout, height = lowest";
        if (!exact) {
            out += "; the range 65535 has one height more than there are grays: heights "
                   "lowest + 32767 and lowest + 32768 share gray 32768 and read back as "
                   "lowest + 32768, every other height reads back exactly";
        }
    }
    out += "\",\n";
    out += std::string("  \"exact\": ") + (exact ? "true" : "false") + "\n}\n";
    return out;
}

}  // namespace exporter

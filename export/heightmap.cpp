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
// once, by the one facet that keeps it, and a facet passes over the cells others took in a step
// and over rows with no cell left without one; the cells outside the hull of the ground, which
// no facet reaches, are taken first, so that rows fill. A file whose facets overlap across the
// whole map then costs little more than one whose facets tile it. Inside the facet the refined
// lattice is affine, so the centre's place in it follows from its barycentric coordinates, and the
// height from the refined facet it falls in.

#include "export/heightmap.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "export/bytes.h"
#include "export/decimal.h"
#include "export/empty_cells.h"
#include "export/inscribed_square.h"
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

// A triangle of the lattice and where it lies in the refined lattice: its first corner's lattice
// place, the directions in which its other two corners lie (+1 for the upward facet, -1 for the
// downward one) and its sides' length in refined steps.
struct Facet {
    terrain::TVertex corner[3];
    std::int64_t i0, j0, step, span;
};

// The height at place (a, b) of the facet, counted in refined steps from its first corner toward
// its second and its third, interpolated on the refined facet it falls in.
double SurfaceHeight(const RefinedLattice& lattice, const Facet& f, double a, double b) {
    const auto stride = static_cast<double>(f.span);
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

    // The rows whose centres' Y lies within yLow..yHigh; none when the first exceeds the last.
    std::pair<std::int64_t, std::int64_t> RowsWithin(std::int16_t yLow, std::int16_t yHigh) const {
        const std::int64_t top = 2 * cells * topY - side;
        return {std::max<std::int64_t>(0, CeilDiv(top - Scaled(yHigh), 2 * side)),
                std::min(cells - 1, FloorDiv(top - Scaled(yLow), 2 * side))};
    }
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

// The convex hull of the ground's points, counter-clockwise, by Andrew's monotone chain: the
// points sorted by X and Y, then the lower chain from left to right and the upper chain back,
// each dropping a point where the turn is not to the left. Fewer than three points when they all
// lie on one line.
std::vector<terrain::TVertex> GroundHull(std::span<const terrain::TVertex> grid) {
    const auto byPlace = [](const terrain::TVertex& a, const terrain::TVertex& b) {
        return std::pair{a.X, a.Y} < std::pair{b.X, b.Y};
    };
    const auto samePlace = [](const terrain::TVertex& a, const terrain::TVertex& b) {
        return a.X == b.X && a.Y == b.Y;
    };
    std::vector<terrain::TVertex> points(grid.begin(), grid.end());
    std::ranges::sort(points, byPlace);
    points.erase(std::unique(points.begin(), points.end(), samePlace), points.end());
    if (points.size() < 3) return points;
    const auto leftTurn = [](const terrain::TVertex& o, const terrain::TVertex& a,
                             const terrain::TVertex& b) {
        return std::int64_t{a.X - o.X} * (b.Y - o.Y) - std::int64_t{a.Y - o.Y} * (b.X - o.X) > 0;
    };
    std::vector<terrain::TVertex> hull;
    const auto chain = [&](auto first, auto end) {
        const std::size_t base = hull.size();
        for (auto it = first; it != end; ++it) {
            while (hull.size() >= base + 2 && !leftTurn(hull[hull.size() - 2], hull.back(), *it)) {
                hull.pop_back();
            }
            hull.push_back(*it);
        }
        hull.pop_back();  // the last point starts the other chain
    };
    chain(points.begin(), points.end());
    chain(points.rbegin(), points.rend());
    return hull;
}

// No facet reaches a cell whose centre lies outside the hull of the ground's points, so those
// cells are taken before any facet is drawn (their grays stay 0). A row then ends full as soon as
// the facets have given each of its other cells a height, and the facets after that pass over
// it without a step. Each row is clipped only by the hull's edges whose Y range holds its
// centres: a line crosses a convex polygon between two of them.
void TakeCellsOutsideTheHull(const GroundGrid& g, std::span<const terrain::TVertex> grid,
                             EmptyCells& empty) {
    const std::vector<terrain::TVertex> hull = GroundHull(grid);
    if (hull.size() < 3) return;
    const auto [yLow, yHigh] = std::ranges::minmax(hull, {}, &terrain::TVertex::Y);
    const auto [hullLow, hullHigh] = g.RowsWithin(yLow.Y, yHigh.Y);
    const auto rows = static_cast<std::size_t>(g.cells);
    std::vector<std::int64_t> from(rows, 0), to(rows, -1);
    for (std::int64_t r = hullLow; r <= hullHigh; ++r) {
        to[static_cast<std::size_t>(r)] = g.cells - 1;
    }
    for (std::size_t e = 0; e < hull.size(); ++e) {
        const terrain::TVertex &a = hull[e], &b = hull[(e + 1) % hull.size()];
        const EdgeFunction edge(g, a, b, 1);
        const auto [rLow, rHigh] = g.RowsWithin(std::min(a.Y, b.Y), std::max(a.Y, b.Y));
        for (std::int64_t r = rLow; r <= rHigh; ++r) {
            edge.Clip(r, from[static_cast<std::size_t>(r)], to[static_cast<std::size_t>(r)]);
        }
    }
    const auto column = [](std::int64_t k) { return static_cast<std::uint32_t>(k); };
    for (std::size_t r = 0; r < rows; ++r) {
        const auto row = static_cast<std::uint32_t>(r);
        if (from[r] > to[r]) {
            empty.TakeStretch(row, 0, column(g.cells - 1));
            continue;
        }
        if (from[r] > 0) empty.TakeStretch(row, 0, column(from[r] - 1));
        if (to[r] < g.cells - 1) empty.TakeStretch(row, column(to[r] + 1), column(g.cells - 1));
    }
}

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
    const auto [rLow, rHigh] = g.RowsWithin(yLow, yHigh);
    if (rLow > rHigh) return;
    const std::int64_t last = g.cells - 1;
    const auto stride = static_cast<double>(f.span);
    // Twice the facet's area in the units of the edge functions.
    const double total = static_cast<double>(area) * static_cast<double>(2 * g.cells);
    const auto nextRow = [&empty](std::int64_t r) {
        return std::int64_t{empty.NextRow(static_cast<std::uint32_t>(r))};
    };
    for (std::int64_t r = nextRow(rLow); r <= rHigh; r = nextRow(r + 1)) {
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

// The ground's smallest X and Y and the longer of its X and Y spans.
struct GroundBounds {
    std::int64_t left, bottom, side;
};

GroundBounds BoundsOf(std::span<const terrain::TVertex> grid) {
    const auto [left, right] = std::ranges::minmax(grid, {}, &terrain::TVertex::X);
    const auto [bottom, top] = std::ranges::minmax(grid, {}, &terrain::TVertex::Y);
    return {left.X, bottom.Y,
            std::max(std::int64_t{right.X} - left.X, std::int64_t{top.Y} - bottom.Y)};
}

std::string_view FillName(OutsideFill fill) {
    switch (fill) {
    case OutsideFill::Sea:
        return "sea";
    case OutsideFill::Lowest:
        return "lowest";
    default:
        return "nodata";
    }
}

// What the sidecar says of the cells outside the triangle, before the formula of the others.
std::string_view OutsideText(const Heightmap& map) {
    if (map.area == GroundArea::Square) {
        return "every cell lies in the largest square inside the triangle of the ground's "
               "corners; ";
    }
    switch (map.fill) {
    case OutsideFill::Sea:
        return "the cells outside the triangle hold the gray of the sea level, or of the "
               "surface's height nearest to it when it lies beyond them; for every cell, ";
    case OutsideFill::Lowest:
        return "the cells outside the triangle hold gray 1, the lowest height; for every cell, ";
    default:
        return "gray 0 lies outside the triangle; otherwise ";
    }
}

// The grays row by row, each two bytes in the order that put gives them.
bool WriteGrayRows(const Heightmap& map, BlockOutput& out, char* (*put)(char*, std::uint16_t)) {
    const std::size_t side = map.side;
    for (std::size_t r = 0; r < side; ++r) {
        char* at = out.Room(2 * side);
        for (const std::uint16_t g : std::span(map.gray).subspan(r * side, side)) at = put(at, g);
        out.Used(at);
        if (!out.Flush(1)) return false;
    }
    return true;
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

bool HasNodata(const Heightmap& map) {
    return map.area == GroundArea::Triangle && map.fill == OutsideFill::Nodata;
}

GrayDecoding DecodingOf(const Heightmap& map) {
    const double range = map.highest - map.lowest;
    return {map.lowest - range / GraySteps, range / GraySteps};
}

Heightmap LatticeHeightmap(const RefinedLattice& lattice, const WorkProgress& progress) {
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
        if (progress) progress(i + 1, map.side);
    }
    return map;
}

std::optional<Heightmap> GroundHeightmap(const RefinedLattice& lattice, std::uint16_t cells,
                                         const WorkProgress& progress) {
    const auto grid = std::span(terrain::VertexGrid).first(terrain::VertexCount);
    const GroundBounds bounds = BoundsOf(grid);
    const std::int64_t side = bounds.side, left = bounds.left;
    if (side == 0) return std::nullopt;
    const GroundGrid g{cells, side, left, bounds.bottom + side};
    const double cellSize = static_cast<double>(side) / cells;
    Heightmap map{
        cells,
        {},
        lattice.Lowest(),
        lattice.Highest(),
        Layout::Ground,
        cellSize,
        {static_cast<double>(left) + cellSize / 2, static_cast<double>(g.topY) - cellSize / 2},
        false};
    map.corner = {static_cast<double>(left), static_cast<double>(g.topY)};
    map.gray.assign(std::size_t{cells} * cells, 0);

    // Where facets overlap, as they may in a file made by hand, each cell has the height of the
    // last of them in the grid's order; they are drawn from the last to the first, and the first
    // to reach a cell keeps it.
    EmptyCells empty(cells);
    TakeCellsOutsideTheHull(g, grid, empty);
    const std::int64_t stride = std::int64_t{1} << lattice.Levels();
    const std::int32_t n = terrain::GridSize;
    // Row i of the landscape holds 2 (n - i) - 1 facets, and the rows are drawn from the last.
    std::uint64_t facetsDrawn = 0;
    const auto facets = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n);
    for (std::int32_t i = n - 1; i >= 0; --i) {
        for (std::int32_t j = n - 1 - i; j >= 0; --j) {
            if (i + j + 2 <= n) {
                DrawFacet(lattice, g,
                          {{GridVertex(i + 1, j + 1), GridVertex(i, j + 1), GridVertex(i + 1, j)},
                           (i + 1) * stride,
                           (j + 1) * stride,
                           -1,
                           stride},
                          empty, map);
            }
            DrawFacet(lattice, g,
                      {{GridVertex(i, j), GridVertex(i + 1, j), GridVertex(i, j + 1)},
                       i * stride,
                       j * stride,
                       1,
                       stride},
                      empty, map);
        }
        facetsDrawn += static_cast<std::uint64_t>(2 * (n - i) - 1);
        if (progress) progress(facetsDrawn, facets);
    }
    return map;
}

std::optional<Heightmap> SquareHeightmap(const RefinedLattice& lattice, std::uint16_t cells,
                                         const WorkProgress& progress) {
    const terrain::TVertex a = terrain::GetVertex(terrain::CornerA);
    const terrain::TVertex b = terrain::GetVertex(terrain::CornerB);
    const terrain::TVertex c = terrain::GetVertex(terrain::CornerC);
    const std::optional<GroundSquare> square = LargestSquareIn({a, b, c});
    if (!square) return std::nullopt;
    const double cellSize = square->side / cells;
    const auto grid = std::span(terrain::VertexGrid).first(terrain::VertexCount);
    Heightmap map{cells,
                  {},
                  lattice.Lowest(),
                  lattice.Highest(),
                  Layout::Ground,
                  cellSize,
                  {square->x + cellSize / 2, square->y + square->side - cellSize / 2},
                  false,
                  GroundArea::Square,
                  OutsideFill::Nodata,
                  static_cast<double>(BoundsOf(grid).side) / cellSize,
                  {square->x, square->y + square->side}};
    map.gray.resize(std::size_t{cells} * cells);
    // The whole lattice as one triangle: from corner B, i toward C and j toward A. A centre Q is
    // B + u (C - B) + v (A - B), u and v from cross products with the two sides.
    const Facet whole{{b, c, a}, 0, 0, 1, lattice.Side()};
    const auto span = static_cast<double>(lattice.Side());
    const double cx = c.X - b.X, cy = c.Y - b.Y, ax = a.X - b.X, ay = a.Y - b.Y;
    const double cross = cx * ay - cy * ax;
    for (std::uint32_t r = 0; r < cells; ++r) {
        const double qy = map.origin[1] - r * cellSize - b.Y;
        std::uint16_t* row = &map.gray[std::size_t{r} * cells];
        for (std::uint32_t k = 0; k < cells; ++k) {
            const double qx = map.origin[0] + k * cellSize - b.X;
            const double u = (qx * ay - qy * ax) / cross, v = (cx * qy - cy * qx) / cross;
            row[k] =
                GrayOf(SurfaceHeight(lattice, whole, u * span, v * span), map.lowest, map.highest);
        }
        if (progress) progress(r + 1, cells);
    }
    return map;
}

void FillOutside(Heightmap& map, OutsideFill fill, double seaLevel) {
    map.fill = fill;
    if (fill == OutsideFill::Nodata) return;
    const std::uint16_t gray =
        fill == OutsideFill::Sea ? GrayOf(seaLevel, map.lowest, map.highest) : 1;
    std::ranges::replace(map.gray, 0, gray);
}

bool WritePgm(const Heightmap& map, const StreamOutput& output) {
    BlockOutput out(output, map.side);
    out.Append("P5\n" + std::to_string(map.side) + " " + std::to_string(map.side) + "\n65535\n");
    return WriteGrayRows(map, out, PutU16BigEndian) && out.Finish();
}

bool WriteR16(const Heightmap& map, const StreamOutput& output) {
    BlockOutput out(output, map.side);
    return WriteGrayRows(map, out, PutU16LittleEndian) && out.Finish();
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
    // The area and the fill are named unless they are the triangle and gray 0, which every
    // heightmap had before they could be chosen.
    const bool square = map.area == GroundArea::Square;
    const bool nodata = HasNodata(map);
    if (!nodata) {
        key("area", square ? "\"square\"" : "\"triangle\"");
        key("fill", square ? "null" : "\"" + std::string(FillName(map.fill)) + "\"");
    }
    key("cell_size", ground ? Decimal(map.cellSize) : "null");
    if (facts.longerSideMm) {
        key("cell_size_mm", ground ? Decimal(*facts.longerSideMm / map.cellsAcrossGround) : "null");
    }
    key("origin", "[" + Decimal(map.origin[0]) + ", " + Decimal(map.origin[1]) + "]");
    key("nodata", nodata ? "0" : "null");
    const GrayDecoding decoding = DecodingOf(map);
    key("offset", Decimal(decoding.offset));
    key("scale", Decimal(decoding.scale));
    out += "  \"gray_to_height\": \"";
    if (ground) {
        out += "pixel (row R, column C) is the ground cell whose centre lies at "
               "X = origin[0] + C * cell_size, Y = origin[1] - R * cell_size; ";
        out += OutsideText(map);
        out += square ? "height = offset + scale * gray, in world units, within scale / 2 of the "
                        "lattice's height at the centre's place between the three corners"
                      : "height = offset + scale * gray, in world units, within scale / 2 of the "
                        "surface's height at the centre";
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

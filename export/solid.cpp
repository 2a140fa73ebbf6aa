// The solid is planned in five steps, then walked as often as a format needs.
//
// 1. Every finest facet of the lattice is split at the sea level into at most two pieces, a land
//    polygon and a water polygon, with the crossing points and the wet/dry test of the picture.
//    Each crossing is worked out from the wet end of its edge toward the dry end, so the two
//    facets on either side of an edge split it at the very same point and the pieces meet
//    without cracks.
// 2. The outer edges are walked with the same splits, giving the boundary polyline of the
//    surface; a vertical wall goes down from every segment of it to the base, and the base is a
//    fan from the middle of the ground triangle.
// 3. Every point is put in place (scaled, and counted in whole steps of the solid's step) before
//    anything is built on it, so what is shared and what is flat is decided on exactly the
//    coordinates the file gets. A point is the lattice vertex, or the coastline point of the
//    lattice edge, that it comes from, and every facet around finds it by that address. A
//    coastline point that lands on an end of its edge is that vertex; one that lands on the
//    coastline point of an edge beside it (two edges from one wet vertex crossing on the same
//    whole unit) takes the lowest id of those that meet there, so the facets around agree on
//    one point. A piece whose corners coincide adds no triangle.
// 4. A first walk counts the triangles and finds the slivers, which are repaired then
//    (slivers.h); the few triangles a repair changes are kept by their place in the order.
// 5. Facets are emitted in the winding of the corners A, B, C; when those run clockwise seen
//    from above, every triangle is turned round so all normals point out of the solid.
//
// A walk makes the surface again, row by row, from the vertices the plan placed, and puts the
// repairs in as it goes, so it holds a block of triangles and never the mesh.

#include "export/solid.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <span>
#include <utility>

#include "export/large_array.h"
#include "export/point_numbers.h"
#include "export/slivers.h"
#include "export/solid_plan.h"
#include "render/facet.h"
#include "terrain/grid.h"
#include "terrain/rounding.h"
#include "terrain/settings.h"

namespace exporter {
namespace {

using terrain::TVertex;

// A vertex of the refined lattice, or a point cut from one, in world units.
struct RealVertex {
    double X;
    double Y;
    double Z;
};

// One piece of a split facet: a triangle or a quadrilateral in the winding of the facet, pointing
// at the facet's corners and coastline points.
template <typename Corner>
struct Piece {
    std::array<const Corner*, 4> corners;
    std::size_t count;
    Part part;
};

bool IsWet(const TVertex& v) { return render::IsWet(v); }
bool IsWet(const RealVertex& v) { return v.Z <= terrain::SeaLevel; }

template <typename Vertex>
Vertex Flattened(Vertex v) {
    if (IsWet(v)) v.Z = static_cast<decltype(v.Z)>(terrain::SeaLevel);
    return v;
}

// The coastline point of an edge, from its wet end toward its dry end; the wet end is not
// flattened first, as the picture's split works from its own height.
TVertex Crossing(TVertex wet, const TVertex& dry) {
    return render::SeaCrossing(wet, dry, render::WetEnd::Keep);
}

// Real heights cross exactly where the line between the ends meets the sea level. Worked from the
// wet end, like the picture's, so the two facets beside an edge find the same point.
RealVertex Crossing(const RealVertex& wet, const RealVertex& dry) {
    const double t = (terrain::SeaLevel - wet.Z) / (dry.Z - wet.Z);
    return {wet.X + t * (dry.X - wet.X), wet.Y + t * (dry.Y - wet.Y),
            static_cast<double>(terrain::SeaLevel)};
}

// Splits a facet into its land and water pieces: its corners 0, 1, 2 in its winding as the
// surface has them (flattened when wet), which of them are wet, and crossing(wet, dry) the
// coastline point between two corners. Rotating rather than swapping the odd corner to the front
// keeps the winding of both pieces.
template <typename Corner, typename CrossingOf, typename Visit>
void SplitFacet(const std::array<const Corner*, 3>& corner, const std::array<bool, 3>& wet,
                CrossingOf&& crossing, Visit&& visit) {
    using P = Piece<Corner>;
    const std::size_t wetCount = std::size_t{wet[0]} + wet[1] + wet[2];
    if (wetCount == 0 || wetCount == 3) {
        const Part part = wetCount == 0 ? Part::Land : Part::Water;
        return visit(P{{corner[0], corner[1], corner[2]}, 3, part});
    }
    const bool oddIsWet = wetCount == 1;
    std::size_t a = 0;
    while (wet[a] != oddIsWet) ++a;
    const std::size_t b = (a + 1) % 3, c = (a + 2) % 3;
    if (oddIsWet) {
        const Corner w1 = crossing(a, b), w2 = crossing(a, c);
        visit(P{{corner[a], &w1, &w2}, 3, Part::Water});
        visit(P{{&w1, corner[b], corner[c], &w2}, 4, Part::Land});
    } else {
        const Corner w1 = crossing(b, a), w2 = crossing(c, a);
        visit(P{{corner[a], &w1, &w2}, 3, Part::Land});
        visit(P{{&w1, corner[b], corner[c], &w2}, 4, Part::Water});
    }
}

// The ground and height extents of a lattice.
struct Extent {
    double minX, maxX, minY, maxY, minZ, maxZ;
};

// The grid at a depth no finer than its own: whole-numbered vertices.
class GridView {
public:
    using Vertex = TVertex;

    explicit GridView(std::uint8_t depth)
        : cells_(1 << (depth - 1)), stride_(terrain::GridSize / cells_) {}

    std::int32_t Cells() const { return cells_; }
    TVertex At(std::int32_t i, std::int32_t j) const {
        return terrain::GetVertex(
            terrain::MakeAddr(i * stride_, j * stride_, (cells_ - i - j) * stride_));
    }
    void Row(std::int32_t i, std::vector<TVertex>& out) const {
        out.clear();
        for (std::int32_t j = 0; i + j <= cells_; ++j) out.push_back(At(i, j));
    }
    Extent Extents() const {
        Extent e{32767, -32768, 32767, -32768, 32767, -32768};
        for (std::int32_t i = 0; i <= cells_; ++i) {
            for (std::int32_t j = 0; i + j <= cells_; ++j) {
                const TVertex v = At(i, j);
                e = {std::min<double>(e.minX, v.X), std::max<double>(e.maxX, v.X),
                     std::min<double>(e.minY, v.Y), std::max<double>(e.maxY, v.Y),
                     std::min<double>(e.minZ, v.Z), std::max<double>(e.maxZ, v.Z)};
            }
        }
        return e;
    }

private:
    std::int32_t cells_;
    std::int32_t stride_;
};

// The refined lattice, whose vertices are real.
class RefinedView {
public:
    using Vertex = RealVertex;

    explicit RefinedView(const RefinedLattice& lattice) : lattice_(&lattice) {}

    std::int32_t Cells() const { return static_cast<std::int32_t>(lattice_->Side()); }
    RealVertex At(std::int32_t i, std::int32_t j) const {
        const auto u = static_cast<std::uint32_t>(i), v = static_cast<std::uint32_t>(j);
        const GroundPoint g = lattice_->Ground(u, v);
        return {g.X, g.Y, lattice_->Z(u, v)};
    }
    void Row(std::int32_t i, std::vector<RealVertex>& out) const {
        const auto u = static_cast<std::uint32_t>(i);
        std::vector<GroundPoint> ground;
        lattice_->GroundRow(u, ground);
        out.clear();
        for (std::uint32_t v = 0; v < ground.size(); ++v) {
            out.push_back({ground[v].X, ground[v].Y, lattice_->Z(u, v)});
        }
    }
    // Refined positions lie between the landscape's, and the heights are the lattice's own.
    Extent Extents() const {
        Extent e = GridView(terrain::GridDepth()).Extents();
        e.minZ = lattice_->Lowest();
        e.maxZ = lattice_->Highest();
        return e;
    }

private:
    const RefinedLattice* lattice_;
};

// The corners of a facet in the winding of A, B, C, and its edges, edge k from corner k to
// corner k + 1:
//
//        (I+1, J)                     up facet:   (I,J) (I+1,J) (I,J+1)
//        /      \                     down facet: (I,J+1) (I+1,J) (I+1,J+1)
//    (I, J) -- (I, J+1)
std::array<Node, 3> FacetNodes(const FacetAddress& f) {
    if (f.facing == Facing::Up) return {{{f.i, f.j}, {f.i + 1, f.j}, {f.i, f.j + 1}}};
    return {{{f.i, f.j + 1}, {f.i + 1, f.j}, {f.i + 1, f.j + 1}}};
}

// The facets of a lattice with so many cells a side that have the node as a corner.
std::vector<FacetAddress> FacetsAt(const Node& n, std::int32_t cells) {
    const FacetAddress around[] = {{n.i, n.j, Facing::Up},       {n.i - 1, n.j, Facing::Up},
                                   {n.i, n.j - 1, Facing::Up},   {n.i - 1, n.j - 1, Facing::Down},
                                   {n.i - 1, n.j, Facing::Down}, {n.i, n.j - 1, Facing::Down}};
    std::vector<FacetAddress> facets;
    for (const FacetAddress& f : around) {
        const std::int32_t reach = f.facing == Facing::Up ? 1 : 2;
        if (f.i >= 0 && f.j >= 0 && f.i + f.j + reach <= cells) facets.push_back(f);
    }
    return facets;
}

std::array<LatticeEdge, 3> FacetEdges(const FacetAddress& f) {
    if (f.facing == Facing::Up) {
        return {{{{f.i, f.j}, PointKind::Column},
                 {{f.i, f.j}, PointKind::Diagonal},
                 {{f.i, f.j}, PointKind::Row}}};
    }
    return {{{{f.i, f.j}, PointKind::Diagonal},
             {{f.i + 1, f.j}, PointKind::Row},
             {{f.i, f.j + 1}, PointKind::Column}}};
}

// Calls visit for every facet of a lattice with so many cells a side, in the solid's order.
template <typename Visit>
void ForEachFacet(std::int32_t cells, Visit&& visit) {
    for (std::int32_t i = 0; i < cells; ++i) {
        for (std::int32_t j = 0; i + j < cells; ++j) {
            visit(FacetAddress{i, j, Facing::Up});
            if (i + j + 2 <= cells) visit(FacetAddress{i, j, Facing::Down});
        }
    }
}

std::array<Node, 2> Ends(const LatticeEdge& e) {
    const Node n = e.node;
    switch (e.kind) {
    case PointKind::Row:
        return {{n, {n.i, n.j + 1}}};
    case PointKind::Column:
        return {{n, {n.i + 1, n.j}}};
    default:
        return {{{n.i + 1, n.j}, {n.i, n.j + 1}}};
    }
}

// The six edges that meet at a node, some of them outside the lattice.
std::array<LatticeEdge, 6> EdgesAt(const Node& n) {
    return {{{n, PointKind::Row},
             {{n.i, n.j - 1}, PointKind::Row},
             {n, PointKind::Column},
             {{n.i - 1, n.j}, PointKind::Column},
             {{n.i - 1, n.j}, PointKind::Diagonal},
             {{n.i, n.j - 1}, PointKind::Diagonal}}};
}

// Where the points go in the file: their offsets from the origin, X and Y times xy, Z times z,
// counted in whole steps.
class Placement {
public:
    Placement(const RealVertex& origin, double xy, double z, double step)
        : origin_(origin), xy_(xy / step), z_(z / step) {}

    template <typename Vertex>
    MeshPoint operator()(const Vertex& v) const {
        return {Steps((v.X - origin_.X) * xy_), Steps((v.Y - origin_.Y) * xy_), Height(v.Z)};
    }
    std::int32_t Height(double z) const { return Steps((z - origin_.Z) * z_); }
    // A height difference in whole steps, at least one.
    std::int32_t Depth(double units) const { return std::max(1, Steps(units * z_)); }

private:
    // |v| stays below 2^24.
    static std::int32_t Steps(double v) {
        return static_cast<std::int32_t>(terrain::RoundHalfAway(v));
    }

    RealVertex origin_;
    double xy_;
    double z_;
};

// The power of two that puts the largest coordinate, `reach`, between 2^22 and 2^23 steps: fine
// enough to keep a float's precision, coarse enough to stay exact in one.
double StepFor(double reach) {
    double step = 1;
    while (reach >= 0x1p23 * step) step *= 2;
    while (reach < 0x1p22 * step) step /= 2;
    return step;
}

// A triangle as a facet makes it, its corners where they lie, so that they are copied once,
// into where the triangle goes. A triangle built first and then copied would be read back while
// its stores are still pending, in other pieces than they were written in, which the processor
// cannot forward and waits for.
struct MadeTriangle {
    std::array<const SolidCorner*, 3> corners;
    Part part;
    SolidTriangle Copy() const { return {{*corners[0], *corners[1], *corners[2]}, part}; }
};

const SolidCorner& CornerOf(const SolidTriangle& t, std::size_t k) { return t.corners[k]; }
const SolidCorner& CornerOf(const MadeTriangle& t, std::size_t k) { return *t.corners[k]; }

// A triangle with two equal corners has no area and adds nothing.
template <typename Add>
void AddTriangle(const SolidCorner& a, const SolidCorner& b, const SolidCorner& c, Part part,
                 Add&& add) {
    if (a.point == b.point || b.point == c.point || c.point == a.point) return;
    add(MadeTriangle{{&a, &b, &c}, part});
}

// Repeated corners count once (a triangle with two equal corners is nothing); a quadrilateral
// takes the diagonal that leaves no triangle in one line, if one does.
template <typename Add>
void AddPolygon(const Piece<SolidCorner>& piece, Add&& add) {
    const auto& c = piece.corners;
    if (piece.count == 3) return AddTriangle(*c[0], *c[1], *c[2], piece.part, add);
    std::array<const SolidCorner*, 4> p{};
    std::size_t n = 0;
    for (const SolidCorner* v : std::span(c).first(piece.count)) {
        if (n == 0 || !(p[n - 1]->point == v->point)) p[n++] = v;
    }
    while (n > 1 && p[0]->point == p[n - 1]->point) --n;
    if (n == 3) AddTriangle(*p[0], *p[1], *p[2], piece.part, add);
    if (n != 4) return;
    if (!InOneLine(p[0]->point, p[1]->point, p[2]->point) &&
        !InOneLine(p[0]->point, p[2]->point, p[3]->point)) {
        AddTriangle(*p[0], *p[1], *p[2], piece.part, add);
        AddTriangle(*p[0], *p[2], *p[3], piece.part, add);
    } else {
        AddTriangle(*p[1], *p[2], *p[3], piece.part, add);
        AddTriangle(*p[1], *p[3], *p[0], piece.part, add);
    }
}

// The box of no point, which the first point included replaces.
constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Least = std::numeric_limits<std::int32_t>::min();
constexpr MeshBox NoBox{{Most, Most, Most}, {Least, Least, Least}};

// A point's coordinates, axis by axis.
constexpr std::array<std::int32_t MeshPoint::*, 3> Axes{&MeshPoint::X, &MeshPoint::Y,
                                                        &MeshPoint::Z};

// Once the first rows are in, a point hardly ever moves the box: a test for each coordinate, nearly
// always passed by, costs less than a minimum and a maximum stored for each.
void Include(MeshBox& box, const MeshPoint& p) {
    for (const auto axis : Axes) {
        if (p.*axis < box.least.*axis) box.least.*axis = p.*axis;
        if (p.*axis > box.most.*axis) box.most.*axis = p.*axis;
    }
}

template <typename Triangle>
void Include(MeshBox& box, const Triangle& t) {
    for (std::size_t k = 0; k < 3; ++k) Include(box, CornerOf(t, k).point);
}

bool AllVertices(const MadeTriangle& t) {
    return std::ranges::all_of(t.corners, [](const SolidCorner* c) {
        return !IsBase(c->id) && KindOf(c->id) == PointKind::Vertex;
    });
}

// The vertices of a lattice with so many cells a side.
std::size_t VertexCount(std::int32_t cells) {
    const auto side = static_cast<std::size_t>(cells) + 1;
    return side * (side + 1) / 2;
}

// What was worked out for the last edges asked about, each in the slot its id hashes to, where
// another edge's result takes its place: results that depend on the edge alone, kept so that
// asking again costs a lookup. Not for sharing between threads.
template <typename Value>
class EdgeMemo {
public:
    template <typename Make>
    Value Get(PointId edge, Make&& make) const {
        Entry& entry = entries_[(edge.value * 0x9E3779B1u) >> (32 - SlotBits)];
        if (entry.edge != edge.value) {
            entry.value = make();
            entry.edge = edge.value;
        }
        return entry.value;
    }

private:
    static constexpr std::uint32_t SlotBits = 12;
    static constexpr std::uint32_t NoEdge = ~std::uint32_t{0};  // no lattice point's id
    struct Entry {
        std::uint32_t edge = NoEdge;
        Value value{};
    };
    mutable std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << SlotBits);
};

// The view's vertices placed as the file gets them, which makes the points of the surface and its
// outline.
template <typename View>
class PlacedLattice {
public:
    using Vertex = typename View::Vertex;

    // A vertex as the surface has it, flattened when wet, and placed. The vertex itself is only
    // needed where a coastline crosses an edge, and is made again there (VertexOf).
    struct Point {
        SolidCorner corner;
        bool wet;
    };

    // Places every vertex once, row by row, for all the walks to come; tells placed(k) the
    // vertices placed so far after each row.
    template <typename Placed>
    PlacedLattice(View view, const Placement& place, Placed&& placed)
        : view_(view),
          place_(place),
          cells_(view.Cells()),
          placed_(VertexCount(cells_), Pages::Ordinary),
          wet_(VertexCount(cells_), Pages::Ordinary) {
        std::size_t k = 0;
        std::vector<Vertex> row;
        for (std::int32_t i = 0; i <= cells_; ++i) {
            view_.Row(i, row);
            for (const Vertex& v : row) {
                placed_[k] = place_(Flattened(v));
                wet_[k++] = IsWet(v) ? 1 : 0;
            }
            placed(k);
        }
    }

    Point At(const Node& n) const {
        const std::size_t k = RowStart(n.i) + static_cast<std::size_t>(n.j);
        return {{LatticeId(n, PointKind::Vertex), placed_[k]}, wet_[k] != 0};
    }

    // The bounds of the points the triangles use, from those of the other points that the
    // triangles met so far use (the coast's and the walls', which a walk takes from them), and
    // from the placed vertices', which hold every vertex a triangle uses: a side of the vertices
    // that lies further out holds when a triangle uses the vertex found on it, which is so but
    // in a hostile file (all the facets around it of no area). None when it may not, for a walk
    // of the solid to find them.
    std::optional<MeshBox> BoundsWith(MeshBox box) const {
        MeshBox vertices = NoBox;
        std::array<Node, 2 * Axes.size()> on{};
        for (std::int32_t i = 0; i <= cells_; ++i) {
            for (std::int32_t j = 0; i + j <= cells_; ++j) {
                const MeshPoint& p = placed_[RowStart(i) + static_cast<std::size_t>(j)];
                for (std::size_t a = 0; a < Axes.size(); ++a) {
                    const auto axis = Axes[a];
                    if (p.*axis < vertices.least.*axis) {
                        vertices.least.*axis = p.*axis;
                        on[2 * a] = {i, j};
                    }
                    if (p.*axis > vertices.most.*axis) {
                        vertices.most.*axis = p.*axis;
                        on[2 * a + 1] = {i, j};
                    }
                }
            }
        }
        for (std::size_t a = 0; a < Axes.size(); ++a) {
            const auto axis = Axes[a];
            if (vertices.least.*axis < box.least.*axis) {
                if (!Reaches(on[2 * a], axis, vertices.least.*axis)) return std::nullopt;
                box.least.*axis = vertices.least.*axis;
            }
            if (vertices.most.*axis > box.most.*axis) {
                if (!Reaches(on[2 * a + 1], axis, vertices.most.*axis)) return std::nullopt;
                box.most.*axis = vertices.most.*axis;
            }
        }
        return box;
    }

    // The point of a lattice point's id: its vertex, or the coastline point of the edge it names.
    MeshPoint PointOf(PointId id) const {
        const Node n{static_cast<std::int32_t>(RowOf(id)), static_cast<std::int32_t>(ColumnOf(id))};
        if (KindOf(id) == PointKind::Vertex) return At(n).corner.point;
        return *OwnCrossing({n, KindOf(id)});
    }

    // The placed vertex of a vertex's id, and those of the columns after it in its row.
    const MeshPoint* VertexPoints(PointId id) const {
        return &placed_[RowStart(static_cast<std::int32_t>(RowOf(id))) + ColumnOf(id)];
    }

    // The coastline point of an edge whose ends a and b are one wet and one dry.
    SolidCorner CrossingOn(const LatticeEdge& edge, const Point& a, const Point& b) const {
        return crossings_.Get(LatticeId(edge.node, edge.kind), [&] {
            const Point& wet = a.wet ? a : b;
            const Point& dry = a.wet ? b : a;
            const MeshPoint p = place_(Crossing(VertexOf(wet), VertexOf(dry)));
            if (p == wet.corner.point) return wet.corner;
            if (p == dry.corner.point) return dry.corner;
            PointId id = LatticeId(edge.node, edge.kind);
            for (const Node& end : Ends(edge)) {
                for (const LatticeEdge& beside : EdgesAt(end)) {
                    const PointId other = LatticeId(beside.node, beside.kind);
                    if (other < id && OwnCrossing(beside) == p) id = other;
                }
            }
            return SolidCorner{id, p};
        });
    }

    // Hands emit(position, triangle) the triangles of one facet, from its corners and edges.
    template <typename Emit>
    void Facet(const std::array<const Point*, 3>& corner, const FacetAddress& f,
               Emit&& emit) const {
        Position position = FacetStart(f);
        const auto add = [&](const MadeTriangle& t) { emit(position++, t); };
        // Nearly every facet lies wholly on one side of the sea and is one triangle of its
        // corners, as SplitFacet and AddPolygon would make it; made straight away, it costs a
        // fraction of a walk through the pieces.
        const bool wetSide = corner[0]->wet;
        if (corner[1]->wet == wetSide && corner[2]->wet == wetSide) {
            const Part part = wetSide ? Part::Water : Part::Land;
            const SolidCorner &a = corner[0]->corner, &b = corner[1]->corner,
                              &c = corner[2]->corner;
            // A triangle with an area seen from above has three corners apart, which settles
            // nearly every one with the test its walk asks next.
            if (SeenFromAbove(a.point, b.point, c.point))
                return add(MadeTriangle{{&a, &b, &c}, part});
            return AddTriangle(a, b, c, part, add);
        }
        const std::array<LatticeEdge, 3> edge = FacetEdges(f);
        SplitFacet<SolidCorner>(
            {&corner[0]->corner, &corner[1]->corner, &corner[2]->corner},
            {corner[0]->wet, corner[1]->wet, corner[2]->wet},
            [&](std::size_t wet, std::size_t dry) {
                const std::size_t from = (wet + 1) % 3 == dry ? wet : dry;
                return CrossingOn(edge[from], *corner[wet], *corner[dry]);
            },
            [&](const Piece<SolidCorner>& piece) { AddPolygon(piece, add); });
    }

    void Facet(const FacetAddress& f, std::vector<Located>& out) const {
        const std::array<Node, 3> nodes = FacetNodes(f);
        const Point a = At(nodes[0]), b = At(nodes[1]), c = At(nodes[2]);
        Facet({&a, &b, &c}, f, [&out](Position position, const MadeTriangle& t) {
            out.push_back({position, t.Copy()});
        });
    }

    // Hands emit every triangle of the surface in order, before any repair, and rowEnd(row)
    // each row's end; stops, false, as soon as rowEnd returns false. Each vertex is placed once:
    // the walk keeps two rows of them, the upper and the lower of a row of facets.
    template <typename Emit, typename RowEnd>
    bool WalkSurface(Emit&& emit, RowEnd&& rowEnd) const {
        std::vector<Point> upper, lower;
        const auto fill = [this](std::vector<Point>& points, std::int32_t i) {
            points.clear();
            for (std::int32_t j = 0; i + j <= cells_; ++j) points.push_back(At({i, j}));
        };
        fill(upper, 0);
        for (std::int32_t i = 0; i < cells_; ++i) {
            fill(lower, i + 1);
            for (std::int32_t j = 0; i + j < cells_; ++j) {
                const auto uj = static_cast<std::size_t>(j);
                Facet({&upper[uj], &lower[uj], &upper[uj + 1]}, {i, j, Facing::Up}, emit);
                if (i + j + 2 <= cells_) {
                    Facet({&upper[uj + 1], &lower[uj], &lower[uj + 1]}, {i, j, Facing::Down}, emit);
                }
            }
            if (!rowEnd(static_cast<std::uint32_t>(i))) return false;
            std::swap(upper, lower);
        }
        return true;
    }

    // The surface's outline A -> B -> C -> A, with the coastline points where an outer edge
    // crosses the sea level, wet points flattened, each point once where it repeats in place.
    std::vector<SolidCorner> Outline() const {
        const std::int32_t cells = cells_;
        // Each outer edge as the node of its step s and the lattice edge from there to the next.
        struct Side {
            Node (*node)(std::int32_t cells, std::int32_t s);
            LatticeEdge (*edge)(std::int32_t cells, std::int32_t s);
        };
        constexpr Side sides[] = {
            // A to B: J falls
            {[](std::int32_t c, std::int32_t s) {
                 return Node{0, c - s};
             },
             [](std::int32_t c, std::int32_t s) {
                 return LatticeEdge{{0, c - s - 1}, PointKind::Row};
             }},
            // B to C: I rises
            {[](std::int32_t, std::int32_t s) {
                 return Node{s, 0};
             },
             [](std::int32_t, std::int32_t s) {
                 return LatticeEdge{{s, 0}, PointKind::Column};
             }},
            // C to A: I falls, J rises
            {[](std::int32_t c, std::int32_t s) {
                 return Node{c - s, s};
             },
             [](std::int32_t c, std::int32_t s) {
                 return LatticeEdge{{c - s - 1, s}, PointKind::Diagonal};
             }},
        };
        std::vector<SolidCorner> outline;
        const auto add = [&outline](const SolidCorner& c) {
            if (outline.empty() || !(outline.back().point == c.point)) outline.push_back(c);
        };
        for (const Side& side : sides) {
            for (std::int32_t s = 0; s < cells; ++s) {
                const Point p = At(side.node(cells, s)), q = At(side.node(cells, s + 1));
                add(p.corner);
                if (p.wet != q.wet) add(CrossingOn(side.edge(cells, s), p, q));
            }
        }
        while (outline.size() > 1 && outline.front().point == outline.back().point) {
            outline.pop_back();
        }
        return outline;
    }

private:
    bool Contains(const Node& n) const { return n.i >= 0 && n.j >= 0 && n.i + n.j <= cells_; }

    // Where row i starts in the rows of placed vertices, each one shorter than the last.
    std::size_t RowStart(std::int32_t i) const {
        const auto u = static_cast<std::size_t>(i);
        return u * (2 * static_cast<std::size_t>(cells_) + 3 - u) / 2;
    }

    // Whether a triangle of the facets around the node has a corner at v on the axis.
    bool Reaches(const Node& n, std::int32_t MeshPoint::*axis, std::int32_t v) const {
        std::vector<Located> triangles;
        for (const FacetAddress& f : FacetsAt(n, cells_)) Facet(f, triangles);
        return std::ranges::any_of(triangles, [&](const Located& l) {
            return std::ranges::any_of(l.triangle.corners,
                                       [&](const SolidCorner& c) { return c.point.*axis == v; });
        });
    }

    Vertex VertexOf(const Point& p) const {
        return view_.At(static_cast<std::int32_t>(RowOf(p.corner.id)),
                        static_cast<std::int32_t>(ColumnOf(p.corner.id)));
    }

    // The placed coastline point of an edge, when it has one that is not at one of its ends.
    std::optional<MeshPoint> OwnCrossing(const LatticeEdge& edge) const {
        const std::array<Node, 2> ends = Ends(edge);
        if (!Contains(ends[0]) || !Contains(ends[1])) return std::nullopt;
        return ownCrossings_.Get(
            LatticeId(edge.node, edge.kind), [&]() -> std::optional<MeshPoint> {
                const Point a = At(ends[0]), b = At(ends[1]);
                if (a.wet == b.wet) return std::nullopt;
                const Point& wet = a.wet ? a : b;
                const Point& dry = a.wet ? b : a;
                const MeshPoint p = place_(Crossing(VertexOf(wet), VertexOf(dry)));
                if (p == wet.corner.point || p == dry.corner.point) return std::nullopt;
                return p;
            });
    }

    View view_;
    Placement place_;
    std::int32_t cells_;
    // Every vertex as the surface has it, and whether it is wet, row by row: 13 bytes a vertex,
    // a third of the mesh's file size at most, where placing them again for each walk would cost
    // more than the walk's own work.
    LargeArray<MeshPoint> placed_;
    LargeArray<std::uint8_t> wet_;
    // Facets ask for the coastline point of an edge, and of the edges beside it, again and again,
    // and a coastline full of them (a hostile file's) spends most of its time on them.
    EdgeMemo<SolidCorner> crossings_;
    EdgeMemo<std::optional<MeshPoint>> ownCrossings_;
};

// Vertical walls from every segment of the outline down to the base, and the base as a fan from
// its middle. Outline points one above the other, next to each other, share their base point.
std::vector<SolidTriangle> Walls(std::span<const SolidCorner> outline, std::int32_t baseZ,
                                 const MeshPoint& middle) {
    const std::size_t n = outline.size();
    const auto above = [&outline](std::size_t k, std::size_t l) {
        return outline[k].point.X == outline[l].point.X && outline[k].point.Y == outline[l].point.Y;
    };
    std::vector<std::size_t> base(n);
    for (std::size_t k = 0; k < n; ++k) base[k] = k > 0 && above(k, k - 1) ? base[k - 1] : k;
    if (n > 1 && above(n - 1, 0)) {
        for (std::size_t k = 0; k < n && base[k] == 0; ++k) base[k] = base[n - 1];
    }
    const auto under = [&](std::size_t k) {
        return SolidCorner{BaseId(base[k]), {outline[k].point.X, outline[k].point.Y, baseZ}};
    };
    const SolidCorner centre{BaseId(n), middle};
    std::vector<SolidTriangle> walls;
    const auto add = [&walls](const MadeTriangle& t) { walls.push_back(t.Copy()); };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = (k + 1) % n;
        const SolidCorner &p = outline[k], &q = outline[next];
        const SolidCorner pBase = under(k), qBase = under(next);
        AddTriangle(q, p, pBase, Part::Wall, add);
        AddTriangle(q, pBase, qBase, Part::Wall, add);
        AddTriangle(centre, qBase, pBase, Part::Wall, add);
    }
    return walls;
}

template <typename View>
class PlanOver final : public SolidPlan {
public:
    template <typename Placed>
    PlanOver(View view, const Placement& place, Placed&& placed) : lattice(view, place, placed) {}

    // The surface as the lattice makes it, with the repairs put in by their positions, in blocks
    // small enough to stay in the cache while a writer reads them.
    bool Walk(const std::function<bool(const SolidBlock&)>& visit) const override {
        constexpr std::size_t BlockTriangles = 1024;
        std::vector<SolidTriangle> block(BlockTriangles);
        std::size_t size = 0;
        BlockKind kind = BlockKind::Surface;
        std::uint32_t row = 0;
        bool more = true;
        const auto flush = [&] {
            if (more && size > 0) more = visit({kind, row, std::span(block).first(size)});
            size = 0;
            return more;
        };
        // Each corner is copied on its own, and the part apart from them: a copy of the whole
        // would read the part's byte, just stored alone, with the padding after it, which the
        // processor cannot forward from its pending store and waits for.
        const auto put = [&](const auto& t) {
            SolidTriangle& slot = block[size++];
            slot.corners[0] = CornerOf(t, 0);
            slot.corners[1] = CornerOf(t, turned ? 2 : 1);
            slot.corners[2] = CornerOf(t, turned ? 1 : 2);
            slot.part = t.part;
            if (size == BlockTriangles) flush();
        };
        // The position of the next repair, or one no triangle has.
        auto next = replacements.begin();
        Position repaired = next == replacements.end() ? WallsStart : next->position;
        const auto emit = [&](Position position, const MadeTriangle& t) {
            if (position != repaired) return put(t);
            if (next->triangle) put(*next->triangle);
            repaired = ++next == replacements.end() ? WallsStart : next->position;
        };
        const auto rowEnd = [&](std::uint32_t ended) {
            const bool going = flush();
            row = ended + 1;
            return going;
        };
        if (!lattice.WalkSurface(emit, rowEnd)) return false;
        kind = BlockKind::Walls;
        std::ranges::for_each(walls, put);
        if (!flush()) return false;
        kind = BlockKind::Splits;
        std::ranges::for_each(splits, put);
        return flush();
    }

    bool PartVerticesInOrder(
        const std::function<bool(std::span<const PartVertex>)>& visit) const override {
        constexpr std::size_t BlockVertices = 4096;
        std::vector<PartVertex> block;
        block.reserve(BlockVertices);
        const auto put = [&](const MeshPoint& point, Part part) {
            block.push_back({point, part});
            if (block.size() < BlockVertices) return true;
            const bool going = visit(block);
            block.clear();
            return going;
        };
        return partVertices->ForEachRun([&](PartVertexId first, std::uint32_t length) {
            const PointId id = first.Id();
            // A run of vertices is a stretch of one row of them, as a column past a row's end
            // is no corner's, and lies so among the placed vertices.
            if (!IsBase(id) && KindOf(id) == PointKind::Vertex) {
                const MeshPoint* points = lattice.VertexPoints(id);
                for (std::uint32_t k = 0; k < length; ++k) {
                    if (!put(points[k], first.PartOf())) return false;
                }
                return true;
            }
            for (std::uint32_t k = 0; k < length; ++k) {
                const PartVertexId v =
                    PartVertexId::FromPacked(first.packed + k * PartVertexOrder::ColumnStep);
                const PointId vid = v.Id();
                if (!put(IsBase(vid) ? basePoints[BaseIndex(vid)] : lattice.PointOf(vid),
                         v.PartOf())) {
                    return false;
                }
            }
            return true;
        }) && (block.empty() || visit(block));
    }

    PlacedLattice<View> lattice;
    std::vector<MeshPoint> basePoints;  // by base index
};

// Whether the landscape's own whole units stay the steps of an unscaled solid.
enum class StepRule : std::uint8_t { WholeUnits, Fine };

// The points that these triangles, met after the surface or in place of some of it, use: what a
// walk must keep numbers for after their rows.
PointLayout KeptLayout(std::int32_t cells, std::size_t bases,
                       std::initializer_list<std::span<const SolidTriangle>> later) {
    PointLayout layout{cells, {}, bases};
    for (const std::span<const SolidTriangle> triangles : later) {
        for (const SolidTriangle& t : triangles) {
            for (const SolidCorner& corner : t.corners) {
                if (!IsBase(corner.id)) layout.kept.push_back(corner.id);
            }
        }
    }
    std::ranges::sort(layout.kept);
    layout.kept.erase(std::unique(layout.kept.begin(), layout.kept.end()), layout.kept.end());
    return layout;
}

template <typename View>
std::unique_ptr<const SolidPlan> PlanSolid(const View& view, const SolidShape& shape,
                                           StepRule steps, Counting counting,
                                           const WorkProgress& progress) {
    const std::int32_t cells = view.Cells();
    const auto a = view.At(0, cells), b = view.At(0, 0), c = view.At(cells, 0);
    // Coordinates come from any file: the products are taken in doubles, which hold them exactly.
    const double winding = (static_cast<double>(b.X) - a.X) * (static_cast<double>(c.Y) - a.Y) -
                           (static_cast<double>(b.Y) - a.Y) * (static_cast<double>(c.X) - a.X);
    if (winding == 0) return nullptr;

    // Wet ground is lifted to the sea, so the surface's lowest point is the higher of the two.
    const Extent e = view.Extents();
    const double lowest = std::max(e.minZ, static_cast<double>(terrain::SeaLevel));
    const double xy =
        shape.longerSideMm ? *shape.longerSideMm / std::max(e.maxX - e.minX, e.maxY - e.minY) : 1;
    const double z = xy * shape.zScale;
    // A sized solid is moved to the origin, its least X and Y at 0 and its base at Z 0, so it
    // lands on a print bed or at a CAD origin as it is; one in world units stays where the
    // landscape has it. The base's depth takes at least 6 steps, so the base, the lowest point
    // less that depth, is exactly 0: the step is at most a 2^22nd of the reach, and the reach at
    // most 655350 times the depth (a ground side of 65535 over a depth of 1 at a height scale of
    // 0.1).
    const RealVertex origin =
        shape.longerSideMm ? RealVertex{e.minX, e.minY, lowest - shape.baseDepth} : RealVertex{};
    const double reach = std::max(
        {std::abs(e.minX - origin.X) * xy, std::abs(e.maxX - origin.X) * xy,
         std::abs(e.minY - origin.Y) * xy, std::abs(e.maxY - origin.Y) * xy,
         std::abs(e.maxZ - origin.Z) * z, std::abs(lowest - shape.baseDepth - origin.Z) * z,
         std::abs(e.minZ - origin.Z) * z});
    const double step = steps == StepRule::WholeUnits && xy == 1 && z == 1 ? 1 : StepFor(reach);
    const Placement place(origin, xy, z, step);

    // The plan's work is its vertices placed and then its facets walked, the bulk of it.
    const std::size_t vertexCount = VertexCount(cells);
    const std::uint64_t work =
        vertexCount + static_cast<std::uint64_t>(cells) * static_cast<std::uint64_t>(cells);
    const auto tell = [&progress, work](std::uint64_t done) {
        if (progress) progress(done, work);
    };
    auto plan = std::make_unique<PlanOver<View>>(view, place, tell);
    plan->step = step;
    plan->units = shape.longerSideMm ? Units::Millimetres : Units::World;
    plan->turned = winding < 0;
    const PlacedLattice<View>& lattice = plan->lattice;

    const std::vector<SolidCorner> outline = lattice.Outline();
    const std::int32_t baseZ = place.Height(lowest) - place.Depth(shape.baseDepth);
    const MeshPoint pa = place(a), pb = place(b), pc = place(c);
    const MeshPoint middle{static_cast<std::int32_t>((std::int64_t{pa.X} + pb.X + pc.X) / 3),
                           static_cast<std::int32_t>((std::int64_t{pa.Y} + pb.Y + pc.Y) / 3),
                           baseZ};
    std::vector<SolidTriangle> walls = Walls(outline, baseZ, middle);
    const std::size_t bases = outline.size() + 1;
    plan->basePoints.resize(bases);
    for (const SolidTriangle& t : walls) {
        for (const SolidCorner& corner : t.corners) {
            if (IsBase(corner.id)) plan->basePoints[BaseIndex(corner.id)] = corner.point;
        }
    }

    // The first walk counts the triangles, finds the slivers and, when asked, numbers the
    // vertices per part as a walk of the finished solid would, while only the walls, known
    // already, meet points again after their rows; repairs change that, and then a walk of the
    // finished solid counts them when they are asked for.
    const PointLayout beforeRepairs = KeptLayout(cells, bases, {walls});
    std::optional<PointNumbers> vertices;
    if (counting == Counting::PartVertices) vertices.emplace(beforeRepairs, PartCount);
    const auto beginRow = [&vertices](std::uint32_t row) {
        if (vertices) vertices->Begin({BlockKind::Surface, row, {}});
    };
    PartVertexOrder order;
    const auto number = [&](const auto& t) {
        if (!vertices) return;
        const std::array<PointId, 3> ids{CornerOf(t, 0).id, CornerOf(t, 1).id, CornerOf(t, 2).id};
        vertices->NumberTriangle(ids, static_cast<std::size_t>(t.part), [&](std::size_t k) {
            order.PushBack(PartVertexId(ids[k], t.part));
        });
    };
    // The bounds of the points that are not lattice vertices, which the vertices' own bounds
    // then join: a triangle of vertices alone, nearly every one, costs a test.
    const bool bounding = counting == Counting::Bounds;
    MeshBox others = NoBox;
    const auto bound = [bounding, &others](const MadeTriangle& t) {
        if (bounding && !AllVertices(t)) Include(others, t);
    };
    std::vector<Located> slivers;
    beginRow(0);
    lattice.WalkSurface(
        [&](Position position, const MadeTriangle& t) {
            ++plan->counts[static_cast<std::size_t>(t.part)];
            number(t);
            bound(t);
            const auto& [p, q, r] = t.corners;
            if (InOneLine(p->point, q->point, r->point)) slivers.push_back({position, t.Copy()});
        },
        [&](std::uint32_t row) {
            beginRow(row + 1);
            // Rows 0 to row hold cells^2 - (cells - row - 1)^2 facets.
            const std::uint64_t left = static_cast<std::uint64_t>(cells) - row - 1;
            tell(work - left * left);
            return true;
        });
    std::ranges::for_each(walls, number);
    if (bounding) {
        for (const SolidTriangle& t : walls) Include(others, t);
        plan->bounds = lattice.BoundsWith(others);
    }
    plan->counts[static_cast<std::size_t>(Part::Wall)] += walls.size();

    SliverRepairs repairs = RepairSlivers(
        slivers, std::move(walls), cells,
        [&lattice](const FacetAddress& f, std::vector<Located>& out) { lattice.Facet(f, out); });
    for (std::size_t p = 0; p < PartCount; ++p) {
        plan->counts[p] = static_cast<std::uint64_t>(static_cast<std::int64_t>(plan->counts[p]) +
                                                     repairs.countChanges[p]);
    }
    if (vertices && repairs.surface.empty() && repairs.splits.empty()) {
        plan->partVertices = std::move(order);
    }
    plan->replacements = std::move(repairs.surface);
    plan->walls = std::move(repairs.walls);
    plan->splits = std::move(repairs.splits);
    std::vector<SolidTriangle> replaced;
    for (const Replacement& r : plan->replacements) {
        if (r.triangle) replaced.push_back(*r.triangle);
    }
    plan->layout = KeptLayout(cells, bases, {plan->walls, plan->splits, replaced});
    return plan;
}

std::int64_t Cross2(const TVertex& a, const TVertex& b, const TVertex& c) {
    return std::int64_t{b.X - a.X} * (c.Y - a.Y) - std::int64_t{b.Y - a.Y} * (c.X - a.X);
}

}  // namespace

std::uint8_t MeshDepth() {
    return std::clamp(terrain::Plys, std::uint8_t{1}, terrain::GridDepth());
}

Solid::Solid(std::unique_ptr<const SolidPlan> plan) : plan_(std::move(plan)) {}
Solid::Solid(Solid&&) noexcept = default;
Solid& Solid::operator=(Solid&&) noexcept = default;
Solid::~Solid() = default;

std::optional<Solid> Solid::Over(std::uint8_t depth, const SolidShape& shape, Counting counting,
                                 const WorkProgress& progress) {
    std::unique_ptr<const SolidPlan> plan =
        PlanSolid(GridView(depth), shape, StepRule::WholeUnits, counting, progress);
    if (!plan) return std::nullopt;
    return Solid(std::move(plan));
}

std::optional<Solid> Solid::Over(const RefinedLattice& lattice, const SolidShape& shape,
                                 Counting counting, const WorkProgress& progress) {
    std::unique_ptr<const SolidPlan> plan =
        PlanSolid(RefinedView(lattice), shape, StepRule::Fine, counting, progress);
    if (!plan) return std::nullopt;
    return Solid(std::move(plan));
}

std::uint64_t Solid::TriangleCount() const {
    std::uint64_t count = 0;
    for (const std::uint64_t c : plan_->counts) count += c;
    return count;
}

std::uint64_t Solid::TriangleCount(Part part) const {
    return plan_->counts[static_cast<std::size_t>(part)];
}

std::uint32_t Solid::PartVertexCount() const {
    if (plan_->partVertices) return static_cast<std::uint32_t>(plan_->partVertices->Size());
    std::uint32_t count = 0;
    WalkPartVertices([&count](std::span<const PartVertex> vertices) {
        count += static_cast<std::uint32_t>(vertices.size());
        return true;
    });
    return count;
}

bool Solid::WalkPartVertices(const std::function<bool(std::span<const PartVertex>)>& visit) const {
    if (plan_->partVertices) return plan_->PartVerticesInOrder(visit);
    PointNumbers numbers = Numbers(PartCount);
    std::vector<PartVertex> vertices;
    return Walk([&](const SolidBlock& block) {
        numbers.Begin(block);
        vertices.clear();
        for (const SolidTriangle& t : block.triangles) {
            for (const SolidCorner& c : t.corners) {
                if (numbers.Number(c.id, static_cast<std::size_t>(t.part)).first) {
                    vertices.push_back({c.point, t.part});
                }
            }
        }
        return visit(vertices);
    });
}

MeshBox Solid::Bounds() const {
    if (plan_->bounds) return *plan_->bounds;
    MeshBox box = NoBox;
    Walk([&box](const SolidBlock& block) {
        for (const SolidTriangle& t : block.triangles) Include(box, t);
        return true;
    });
    return box;
}

double Solid::Step() const { return plan_->step; }

Units Solid::UnitsOf() const { return plan_->units; }

bool Solid::Walk(const std::function<bool(const SolidBlock&)>& visit) const {
    return plan_->Walk(visit);
}

PointNumbers Solid::Numbers(std::size_t slots) const { return PointNumbers(plan_->layout, slots); }

double WaterShare(std::uint8_t depth) {
    const GridView view(depth);
    std::int64_t water = 0, all = 0;
    ForEachFacet(view.Cells(), [&](const FacetAddress& f) {
        const std::array<Node, 3> nodes = FacetNodes(f);
        std::array<TVertex, 3> v{}, flat{};
        for (std::size_t k = 0; k < 3; ++k) {
            v[k] = view.At(nodes[k].i, nodes[k].j);
            flat[k] = Flattened(v[k]);
        }
        SplitFacet<TVertex>(
            {&flat[0], &flat[1], &flat[2]}, {IsWet(v[0]), IsWet(v[1]), IsWet(v[2])},
            [&](std::size_t wet, std::size_t dry) { return Crossing(v[wet], v[dry]); },
            [&](const Piece<TVertex>& piece) {
                const auto& c = piece.corners;
                std::int64_t twiceArea = 0;
                for (std::size_t k = 1; k + 1 < piece.count; ++k) {
                    twiceArea += Cross2(*c[0], *c[k], *c[k + 1]);
                }
                twiceArea = std::abs(twiceArea);
                all += twiceArea;
                if (piece.part == Part::Water) water += twiceArea;
            });
    });
    return all == 0 ? 0.0 : static_cast<double>(water) / static_cast<double>(all);
}

}  // namespace exporter

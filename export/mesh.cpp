// The solid is built in four steps.
//
// 1. Every finest facet of the lattice is split at the sea level into at most two pieces, a land
//    polygon and a water polygon, with the crossing points and the wet/dry test of the picture.
//    Each crossing is worked out from the wet end of its edge toward the dry end, so the two
//    facets on either side of an edge split it at the very same point and the pieces meet
//    without cracks.
// 2. The outer edges are walked with the same splits, giving the boundary polyline of the
//    surface; a vertical wall goes down from every segment of it to the base, and the base is a
//    fan from the middle of the ground triangle.
// 3. Every point is put in place (scaled, and counted in whole steps of the mesh's step) before
//    anything is built on it, so what is shared and what is flat is decided on exactly the
//    coordinates the file gets. Points are shared by exact coordinates. A piece whose corners
//    coincide (a crossing at the wet end of its edge) adds no triangle. A piece whose corners are
//    distinct but in one line (tiny water triangles around a vertex just under the sea) cannot
//    simply be dropped, as its edges would lose their partners; instead the neighbouring triangle
//    across its long edge is split at the middle point, and the sliver goes.
// 4. Facets are emitted in the winding of the corners A, B, C; when those run clockwise seen
//    from above, every triangle is turned round so all normals point out of the solid.

#include "export/mesh.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <unordered_map>
#include <utility>

#include "render/facet.h"
#include "terrain/grid.h"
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

// One piece of a split facet: a triangle or a quadrilateral in the winding of the facet.
template <typename Vertex>
struct Piece {
    std::array<Vertex, 4> corners;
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

// Splits the facet a, b, c (in its winding) into its land and water pieces. Rotating rather than
// swapping the odd vertex to the front keeps the winding of both pieces.
template <typename Vertex, typename Visit>
void SplitFacet(const std::array<Vertex, 3>& v, Visit&& visit) {
    using P = Piece<Vertex>;
    std::size_t wetCount = 0;
    for (const Vertex& corner : v) wetCount += IsWet(corner) ? 1 : 0;
    if (wetCount == 0) return visit(P{{v[0], v[1], v[2]}, 3, Part::Land});
    if (wetCount == 3) {
        return visit(P{{Flattened(v[0]), Flattened(v[1]), Flattened(v[2])}, 3, Part::Water});
    }

    const bool oddIsWet = wetCount == 1;
    std::size_t odd = 0;
    while (IsWet(v[odd]) != oddIsWet) ++odd;
    const Vertex& a = v[odd];
    const Vertex& b = v[(odd + 1) % 3];
    const Vertex& c = v[(odd + 2) % 3];
    if (oddIsWet) {
        const Vertex w1 = Crossing(a, b), w2 = Crossing(a, c);
        visit(P{{Flattened(a), w1, w2}, 3, Part::Water});
        visit(P{{w1, b, c, w2}, 4, Part::Land});
    } else {
        const Vertex w1 = Crossing(b, a), w2 = Crossing(c, a);
        visit(P{{a, w1, w2}, 3, Part::Land});
        visit(P{{w1, Flattened(b), Flattened(c), w2}, 4, Part::Water});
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

    explicit RefinedView(const RefinedLattice& lattice) : lattice_(lattice) {}

    std::int32_t Cells() const { return static_cast<std::int32_t>(lattice_.Side()); }
    RealVertex At(std::int32_t i, std::int32_t j) const {
        const auto u = static_cast<std::uint32_t>(i), v = static_cast<std::uint32_t>(j);
        const GroundPoint g = lattice_.Ground(u, v);
        return {g.X, g.Y, lattice_.Z(u, v)};
    }
    // Refined positions lie between the landscape's, and the heights are the lattice's own.
    Extent Extents() const {
        Extent e = GridView(terrain::GridDepth()).Extents();
        e.minZ = lattice_.Lowest();
        e.maxZ = lattice_.Highest();
        return e;
    }

private:
    const RefinedLattice& lattice_;
};

// Calls visit for every piece of every facet of the lattice.
//
//        (I+1, J)                     up facet:   (I,J) (I+1,J) (I,J+1)
//        /      \                     down facet: (I,J+1) (I+1,J) (I+1,J+1)
//    (I, J) -- (I, J+1)               both in the winding of A, B, C
template <typename View, typename Visit>
void ForEachPiece(const View& view, Visit&& visit) {
    const std::int32_t cells = view.Cells();
    for (std::int32_t i = 0; i < cells; ++i) {
        for (std::int32_t j = 0; i + j < cells; ++j) {
            SplitFacet<typename View::Vertex>({view.At(i, j), view.At(i + 1, j), view.At(i, j + 1)},
                                              visit);
            if (i + j + 2 <= cells) {
                SplitFacet<typename View::Vertex>(
                    {view.At(i, j + 1), view.At(i + 1, j), view.At(i + 1, j + 1)}, visit);
            }
        }
    }
}

// The surface's outline A -> B -> C -> A, with the coastline points where an outer edge crosses
// the sea level, wet points flattened. Repeated points stay: the caller removes them once the
// points are placed, which also removes points that only coincide there.
template <typename View>
std::vector<typename View::Vertex> Boundary(const View& view) {
    using Vertex = typename View::Vertex;
    const std::int32_t cells = view.Cells();
    // Each outer edge as the address of its step s, from s = 0 at its first corner.
    const std::array<std::array<std::int32_t, 4>, 3> edges{{
        {0, 0, cells, -1},  // A to B: J falls
        {0, 1, 0, 0},       // B to C: I rises
        {cells, -1, 0, 1},  // C to A: I falls, J rises
    }};
    std::vector<Vertex> outline;
    for (const auto& e : edges) {
        const auto at = [&](std::int32_t s) { return view.At(e[0] + e[1] * s, e[2] + e[3] * s); };
        for (std::int32_t s = 0; s < cells; ++s) {
            const Vertex p = at(s), q = at(s + 1);
            outline.push_back(Flattened(p));
            if (IsWet(p) && !IsWet(q)) outline.push_back(Crossing(p, q));
            if (!IsWet(p) && IsWet(q)) outline.push_back(Crossing(q, p));
        }
    }
    return outline;
}

std::int64_t Cross2(const TVertex& a, const TVertex& b, const TVertex& c) {
    return std::int64_t{b.X - a.X} * (c.Y - a.Y) - std::int64_t{b.Y - a.Y} * (c.X - a.X);
}

// Where the points go in the file: X and Y times xy, Z times z, counted in whole steps.
class Placement {
public:
    Placement(double xy, double z, double step) : xy_(xy / step), z_(z / step) {}

    template <typename Vertex>
    MeshPoint operator()(const Vertex& v) const {
        return {Steps(v.X * xy_), Steps(v.Y * xy_), Steps(v.Z * z_)};
    }
    // A height difference in whole steps, at least one.
    std::int32_t Depth(double units) const { return std::max(1, Steps(units * z_)); }

private:
    // To the nearest whole step, halves away from zero; |v| stays below 2^24.
    static std::int32_t Steps(double v) {
        return static_cast<std::int32_t>(v < 0 ? -static_cast<std::int64_t>(0.5 - v)
                                               : static_cast<std::int64_t>(v + 0.5));
    }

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

// Twice the signed area; all three components vanish exactly when the points are in one line.
std::array<std::int64_t, 3> Normal(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    const std::int64_t ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const std::int64_t vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

bool InOneLine(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    return Normal(a, b, c) == std::array<std::int64_t, 3>{0, 0, 0};
}

// Collects triangles over shared points.
class MeshBuilder {
public:
    // Room for about this many points from the start: an index that grows is rebuilt at every
    // doubling, walking all its points again, and a refined lattice has millions of them.
    explicit MeshBuilder(std::size_t points) {
        index_.reserve(points);
        mesh_.points.reserve(points);
    }

    std::uint32_t Point(const MeshPoint& p) {
        const auto [it, added] =
            index_.try_emplace(p, static_cast<std::uint32_t>(mesh_.points.size()));
        if (added) mesh_.points.push_back(p);
        return it->second;
    }

    // A triangle with two equal corners has no area and adds nothing.
    void Triangle(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, Part part) {
        const std::uint32_t ia = Point(a), ib = Point(b), ic = Point(c);
        if (ia != ib && ib != ic && ic != ia) mesh_.triangles.push_back({{ia, ib, ic}, part});
    }

    // A quadrilateral takes the diagonal that leaves no triangle in one line, if one does.
    void Polygon(std::span<const MeshPoint> corners, Part part) {
        std::array<MeshPoint, 4> p{};
        std::size_t n = 0;
        for (const MeshPoint& v : corners) {
            if (n == 0 || !(p[n - 1] == v)) p[n++] = v;
        }
        while (n > 1 && p[0] == p[n - 1]) --n;
        if (n == 3) Triangle(p[0], p[1], p[2], part);
        if (n != 4) return;
        if (!InOneLine(p[0], p[1], p[2]) && !InOneLine(p[0], p[2], p[3])) {
            Triangle(p[0], p[1], p[2], part);
            Triangle(p[0], p[2], p[3], part);
        } else {
            Triangle(p[1], p[2], p[3], part);
            Triangle(p[1], p[3], p[0], part);
        }
    }

    // Replaces each sliver by splitting its neighbour across the long edge at the middle point.
    void RemoveSlivers() {
        auto& tris = mesh_.triangles;
        const auto flat = [&](const MeshTriangle& t) {
            return InOneLine(mesh_.points[t.corners[0]], mesh_.points[t.corners[1]],
                             mesh_.points[t.corners[2]]);
        };
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t s = 0; s < tris.size() && !changed; ++s) {
                if (!flat(tris[s])) continue;
                // Rotate so the middle point comes last: the long edge is then corners 0 -> 1.
                std::array<std::uint32_t, 3> c = tris[s].corners;
                for (int turn = 0; turn < 3 && !Between(c[0], c[1], c[2]); ++turn) {
                    std::rotate(c.begin(), c.begin() + 1, c.end());
                }
                const auto partner = std::find_if(
                    tris.begin(), tris.end(),
                    [&](const MeshTriangle& t) { return !flat(t) && EdgeAt(t, c[1], c[0]) < 3; });
                if (partner == tris.end()) continue;
                // The partner runs c[1] -> c[0] -> x; the middle point cuts it in two.
                const std::size_t e = EdgeAt(*partner, c[1], c[0]);
                const std::uint32_t x = partner->corners[(e + 2) % 3];
                const MeshTriangle second{{c[2], c[0], x}, partner->part};
                partner->corners = {c[1], c[2], x};
                tris.push_back(second);
                tris.erase(tris.begin() + static_cast<std::ptrdiff_t>(s));
                changed = true;
            }
        }
    }

    Mesh Take() { return std::move(mesh_); }
    Mesh& mesh() { return mesh_; }

private:
    // True when point m lies strictly between a and b (all three already in one line).
    bool Between(std::uint32_t a, std::uint32_t b, std::uint32_t m) const {
        const MeshPoint &pa = mesh_.points[a], &pb = mesh_.points[b], &pm = mesh_.points[m];
        const std::int64_t dot = std::int64_t{pm.X - pa.X} * (pb.X - pa.X) +
                                 std::int64_t{pm.Y - pa.Y} * (pb.Y - pa.Y) +
                                 std::int64_t{pm.Z - pa.Z} * (pb.Z - pa.Z);
        const std::int64_t length = std::int64_t{pb.X - pa.X} * (pb.X - pa.X) +
                                    std::int64_t{pb.Y - pa.Y} * (pb.Y - pa.Y) +
                                    std::int64_t{pb.Z - pa.Z} * (pb.Z - pa.Z);
        return dot > 0 && dot < length;
    }

    // The corner at which t has the directed edge from -> to, or 3.
    static std::size_t EdgeAt(const MeshTriangle& t, std::uint32_t from, std::uint32_t to) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (t.corners[k] == from && t.corners[(k + 1) % 3] == to) return k;
        }
        return 3;
    }

    struct PointHash {
        std::size_t operator()(const MeshPoint& p) const {
            // Coordinates lie within +-2^24; mix them so nearby points spread over the buckets.
            const auto u = [](std::int32_t v) {
                return static_cast<std::uint64_t>(v) & 0x3FFFFFFu;
            };
            return static_cast<std::size_t>(((u(p.X) << 26 ^ u(p.Y)) * 0x9E3779B97F4A7C15u) ^
                                            u(p.Z) * 0xC2B2AE3D27D4EB4Fu);
        }
    };

    Mesh mesh_;
    std::unordered_map<MeshPoint, std::uint32_t, PointHash> index_;
};

// The solid over the lattice of the view: its surface in pieces, the walls under its outline and
// the base, placed as the shape says.
template <typename View>
Mesh Solid(const View& view, const SolidShape& shape, bool wholeUnits) {
    const std::int32_t cells = view.Cells();
    const auto a = view.At(0, cells), b = view.At(0, 0), c = view.At(cells, 0);
    const double winding = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    if (winding == 0) return {};

    // Wet ground is lifted to the sea, so the surface's lowest point is the higher of the two.
    const Extent e = view.Extents();
    const double lowest = std::max(e.minZ, static_cast<double>(terrain::SeaLevel));
    const double xy =
        shape.longerSideMm ? *shape.longerSideMm / std::max(e.maxX - e.minX, e.maxY - e.minY) : 1;
    const double z = xy * shape.zScale;
    const double reach = std::max(
        {std::abs(e.minX) * xy, std::abs(e.maxX) * xy, std::abs(e.minY) * xy, std::abs(e.maxY) * xy,
         std::abs(e.maxZ) * z, std::abs(lowest - shape.baseDepth) * z, std::abs(e.minZ) * z});
    const double step = wholeUnits && xy == 1 && z == 1 ? 1 : StepFor(reach);
    const Placement place(xy, z, step);

    // Nearly all the points are the lattice's vertices.
    const auto side = static_cast<std::size_t>(cells);
    MeshBuilder builder((side + 1) * (side + 2) / 2);
    ForEachPiece(view, [&](const Piece<typename View::Vertex>& piece) {
        std::array<MeshPoint, 4> corners{};
        for (std::size_t k = 0; k < piece.count; ++k) corners[k] = place(piece.corners[k]);
        builder.Polygon(std::span(corners).first(piece.count), piece.part);
    });

    std::vector<MeshPoint> outline;
    for (const auto& v : Boundary(view)) {
        const MeshPoint p = place(v);
        if (outline.empty() || !(outline.back() == p)) outline.push_back(p);
    }
    while (outline.size() > 1 && outline.front() == outline.back()) outline.pop_back();
    const auto surfaceLowest = std::ranges::min(builder.mesh().points, {}, &MeshPoint::Z).Z;
    const std::int32_t baseZ = surfaceLowest - place.Depth(shape.baseDepth);
    const MeshPoint pa = place(a), pb = place(b), pc = place(c);
    const MeshPoint centre{static_cast<std::int32_t>((std::int64_t{pa.X} + pb.X + pc.X) / 3),
                           static_cast<std::int32_t>((std::int64_t{pa.Y} + pb.Y + pc.Y) / 3),
                           baseZ};
    for (std::size_t k = 0; k < outline.size(); ++k) {
        const MeshPoint p = outline[k], q = outline[(k + 1) % outline.size()];
        const MeshPoint pBase{p.X, p.Y, baseZ}, qBase{q.X, q.Y, baseZ};
        builder.Triangle(q, p, pBase, Part::Wall);
        builder.Triangle(q, pBase, qBase, Part::Wall);
        builder.Triangle(centre, qBase, pBase, Part::Wall);
    }
    builder.RemoveSlivers();

    Mesh mesh = builder.Take();
    mesh.step = step;
    mesh.units = shape.longerSideMm ? Units::Millimetres : Units::World;
    if (winding < 0) {
        for (MeshTriangle& t : mesh.triangles) std::swap(t.corners[1], t.corners[2]);
    }
    return mesh;
}

}  // namespace

std::uint8_t MeshDepth() {
    return std::clamp(terrain::Plys, std::uint8_t{1}, terrain::GridDepth());
}

Mesh BuildSolid(std::uint8_t depth, const SolidShape& shape) {
    return Solid(GridView(depth), shape, true);
}

Mesh BuildSolid(const RefinedLattice& lattice, const SolidShape& shape) {
    return Solid(RefinedView(lattice), shape, false);
}

double WaterShare(std::uint8_t depth) {
    std::int64_t water = 0, all = 0;
    ForEachPiece(GridView(depth), [&](const Piece<TVertex>& piece) {
        std::int64_t twiceArea = 0;
        for (std::size_t k = 1; k + 1 < piece.count; ++k) {
            twiceArea += Cross2(piece.corners[0], piece.corners[k], piece.corners[k + 1]);
        }
        twiceArea = std::abs(twiceArea);
        all += twiceArea;
        if (piece.part == Part::Water) water += twiceArea;
    });
    return all == 0 ? 0.0 : static_cast<double>(water) / static_cast<double>(all);
}

}  // namespace exporter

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
// 3. Points are shared by exact coordinates. A piece whose corners coincide (a crossing at the
//    wet end of its edge) adds no triangle. A piece whose corners are distinct but in one line
//    (tiny water triangles around a vertex just under the sea) cannot simply be dropped, as its
//    edges would lose their partners; instead the neighbouring triangle across its long edge is
//    split at the middle point, and the sliver goes.
// 4. Facets are emitted in the winding of the corners A, B, C; when those run clockwise seen
//    from above, every triangle is turned round so all normals point out of the solid.

#include "export/mesh.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <unordered_map>

#include "render/facet.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace exporter {
namespace {

using terrain::TVertex;

// One piece of a split facet: a triangle or a quadrilateral in the winding of the facet.
struct Piece {
    std::array<TVertex, 4> corners;
    std::size_t count;
    Part part;
};

TVertex Flattened(TVertex v) {
    if (render::IsWet(v)) v.Z = static_cast<std::int16_t>(terrain::SeaLevel);
    return v;
}

// The coastline point of an edge, from its wet end toward its dry end; the wet end is not
// flattened first, as the picture's split works from its own height.
TVertex Crossing(TVertex wet, const TVertex& dry) {
    return render::SeaCrossing(wet, dry, render::WetEnd::Keep);
}

// Splits the facet a, b, c (in its winding) into its land and water pieces. Rotating rather than
// swapping the odd vertex to the front keeps the winding of both pieces.
template <typename Visit>
void SplitFacet(const std::array<TVertex, 3>& v, Visit&& visit) {
    std::size_t wetCount = 0;
    for (const TVertex& corner : v) wetCount += render::IsWet(corner) ? 1 : 0;
    if (wetCount == 0) return visit(Piece{{v[0], v[1], v[2]}, 3, Part::Land});
    if (wetCount == 3) {
        return visit(Piece{{Flattened(v[0]), Flattened(v[1]), Flattened(v[2])}, 3, Part::Water});
    }

    const bool oddIsWet = wetCount == 1;
    std::size_t odd = 0;
    while (render::IsWet(v[odd]) != oddIsWet) ++odd;
    const TVertex& a = v[odd];
    const TVertex& b = v[(odd + 1) % 3];
    const TVertex& c = v[(odd + 2) % 3];
    if (oddIsWet) {
        const TVertex w1 = Crossing(a, b), w2 = Crossing(a, c);
        visit(Piece{{Flattened(a), w1, w2}, 3, Part::Water});
        visit(Piece{{w1, b, c, w2}, 4, Part::Land});
    } else {
        const TVertex w1 = Crossing(b, a), w2 = Crossing(c, a);
        visit(Piece{{a, w1, w2}, 3, Part::Land});
        visit(Piece{{w1, Flattened(b), Flattened(c), w2}, 4, Part::Water});
    }
}

// Calls visit for every piece of every facet at the given depth.
//
//        (I+1, J)                     up facet:   (I,J) (I+1,J) (I,J+1)
//        /      \                     down facet: (I,J+1) (I+1,J) (I+1,J+1)
//    (I, J) -- (I, J+1)               both in the winding of A, B, C
template <typename Visit>
void ForEachPiece(std::uint8_t depth, Visit&& visit) {
    const std::int32_t cells = 1 << (depth - 1);
    const std::int32_t stride = terrain::GridSize / cells;
    const auto at = [&](std::int32_t i, std::int32_t j) {
        return terrain::GetVertex(
            terrain::MakeAddr(i * stride, j * stride, (cells - i - j) * stride));
    };
    for (std::int32_t i = 0; i < cells; ++i) {
        for (std::int32_t j = 0; i + j < cells; ++j) {
            SplitFacet({at(i, j), at(i + 1, j), at(i, j + 1)}, visit);
            if (i + j + 2 <= cells) {
                SplitFacet({at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)}, visit);
            }
        }
    }
}

// The surface's outline A -> B -> C -> A at the given depth, with the coastline points where an
// outer edge crosses the sea level, wet points flattened, repeated points removed.
std::vector<TVertex> Boundary(std::uint8_t depth) {
    const std::int32_t cells = 1 << (depth - 1);
    const std::int32_t stride = terrain::GridSize / cells;
    // Each outer edge as the address of its step s, from s = 0 at its first corner.
    const std::array<std::array<std::int32_t, 6>, 3> edges{{
        {0, 0, cells, -1, 0, 1},  // A to B: J falls, K rises
        {0, 1, 0, 0, cells, -1},  // B to C: I rises, K falls
        {cells, -1, 0, 1, 0, 0},  // C to A: I falls, J rises
    }};
    std::vector<TVertex> outline;
    const auto push = [&](const TVertex& v) {
        if (outline.empty() || !(outline.back() == v)) outline.push_back(v);
    };
    for (const auto& e : edges) {
        const auto at = [&](std::int32_t s) {
            return terrain::GetVertex(terrain::MakeAddr((e[0] + e[1] * s) * stride,
                                                        (e[2] + e[3] * s) * stride,
                                                        (e[4] + e[5] * s) * stride));
        };
        for (std::int32_t s = 0; s < cells; ++s) {
            const TVertex p = at(s), q = at(s + 1);
            push(Flattened(p));
            if (render::IsWet(p) && !render::IsWet(q)) push(Crossing(p, q));
            if (!render::IsWet(p) && render::IsWet(q)) push(Crossing(q, p));
        }
    }
    while (outline.size() > 1 && outline.front() == outline.back()) outline.pop_back();
    return outline;
}

std::int64_t Cross2(const TVertex& a, const TVertex& b, const TVertex& c) {
    return std::int64_t{b.X - a.X} * (c.Y - a.Y) - std::int64_t{b.Y - a.Y} * (c.X - a.X);
}

MeshPoint ToPoint(const TVertex& v) { return {v.X, v.Y, v.Z}; }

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
    std::uint32_t Point(const MeshPoint& p) {
        // Coordinates stay well inside +-2^20, so three of them pack into one key.
        const auto key = (static_cast<std::uint64_t>(p.X + (1 << 20)) << 42) |
                         (static_cast<std::uint64_t>(p.Y + (1 << 20)) << 21) |
                         static_cast<std::uint64_t>(p.Z + (1 << 20));
        const auto [it, added] =
            index_.try_emplace(key, static_cast<std::uint32_t>(mesh_.points.size()));
        if (added) mesh_.points.push_back(p);
        return it->second;
    }

    // A triangle with two equal corners has no area and adds nothing.
    void Triangle(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, Part part) {
        const std::uint32_t ia = Point(a), ib = Point(b), ic = Point(c);
        if (ia != ib && ib != ic && ic != ia) mesh_.triangles.push_back({{ia, ib, ic}, part});
    }

    // A quadrilateral takes the diagonal that leaves no triangle in one line, if one does.
    void Polygon(std::span<const TVertex> corners, Part part) {
        std::array<MeshPoint, 4> p{};
        std::size_t n = 0;
        for (const TVertex& v : corners) {
            if (n == 0 || !(p[n - 1] == ToPoint(v))) p[n++] = ToPoint(v);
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

    Mesh mesh_;
    std::unordered_map<std::uint64_t, std::uint32_t> index_;
};

}  // namespace

std::uint8_t MeshDepth() {
    return std::clamp(terrain::Plys, std::uint8_t{1}, terrain::GridDepth());
}

Mesh BuildSolid(std::uint8_t depth, std::int32_t baseDepth) {
    const TVertex a = terrain::GetVertex(terrain::CornerA);
    const TVertex b = terrain::GetVertex(terrain::CornerB);
    const TVertex c = terrain::GetVertex(terrain::CornerC);
    const std::int64_t winding = Cross2(a, b, c);
    if (winding == 0) return {};

    MeshBuilder builder;
    ForEachPiece(depth, [&](const Piece& piece) {
        builder.Polygon(std::span(piece.corners).first(piece.count), piece.part);
    });

    const std::vector<TVertex> outline = Boundary(depth);
    const auto lowest = std::ranges::min(builder.mesh().points, {}, &MeshPoint::Z).Z;
    const std::int32_t baseZ = lowest - baseDepth;
    const MeshPoint centre{(a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3, baseZ};
    for (std::size_t k = 0; k < outline.size(); ++k) {
        const MeshPoint p = ToPoint(outline[k]), q = ToPoint(outline[(k + 1) % outline.size()]);
        const MeshPoint pBase{p.X, p.Y, baseZ}, qBase{q.X, q.Y, baseZ};
        builder.Triangle(q, p, pBase, Part::Wall);
        builder.Triangle(q, pBase, qBase, Part::Wall);
        builder.Triangle(centre, qBase, pBase, Part::Wall);
    }
    builder.RemoveSlivers();

    Mesh mesh = builder.Take();
    if (winding < 0) {
        for (MeshTriangle& t : mesh.triangles) std::swap(t.corners[1], t.corners[2]);
    }
    return mesh;
}

double WaterShare(std::uint8_t depth) {
    std::int64_t water = 0, all = 0;
    ForEachPiece(depth, [&](const Piece& piece) {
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

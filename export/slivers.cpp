// The repair works on the triangles it has met: the facets around each sliver, rebuilt from the
// lattice, the walls and the halves split so far. Slivers are taken from a queue in the solid's
// order. One whose partner cannot be found (or is itself a sliver) waits on the edge it needs,
// and goes back into the queue when a repair makes a triangle with that edge, so each sliver is
// looked at again only when something near it has changed.

#include "export/slivers.h"

#include <algorithm>
#include <map>
#include <queue>
#include <unordered_map>
#include <utility>

namespace exporter {
namespace {

// A directed edge, from its first point (the high half) to its second.
using Edge = std::uint64_t;

Edge EdgeOf(PointId from, PointId to) { return std::uint64_t{from.value} << 32 | to.value; }

Edge EdgeOf(const SolidTriangle& t, std::size_t k) {
    return EdgeOf(t.corners[k].id, t.corners[(k + 1) % 3].id);
}

// Twice the signed area; all three components vanish exactly when the points are in one line.
bool IsFlat(const SolidTriangle& t) {
    return InOneLine(t.corners[0].point, t.corners[1].point, t.corners[2].point);
}

// True when point m lies strictly between a and b (all three already in one line).
bool Between(const MeshPoint& a, const MeshPoint& b, const MeshPoint& m) {
    const std::int64_t dot = std::int64_t{m.X - a.X} * (b.X - a.X) +
                             std::int64_t{m.Y - a.Y} * (b.Y - a.Y) +
                             std::int64_t{m.Z - a.Z} * (b.Z - a.Z);
    const std::int64_t length = std::int64_t{b.X - a.X} * (b.X - a.X) +
                                std::int64_t{b.Y - a.Y} * (b.Y - a.Y) +
                                std::int64_t{b.Z - a.Z} * (b.Z - a.Z);
    return dot > 0 && dot < length;
}

// The corner at which t has the directed edge, or 3.
std::size_t EdgeAt(const SolidTriangle& t, Edge edge) {
    for (std::size_t k = 0; k < 3; ++k) {
        if (EdgeOf(t, k) == edge) return k;
    }
    return 3;
}

// A facet and the facets across its three edges: the up facet (i, j) meets the down facets
// (i, j - 1), (i, j) and (i - 1, j); the down facet (i, j) meets the up facets (i, j), (i, j + 1)
// and (i + 1, j), which always exist beside it.
struct Neighbourhood {
    std::array<FacetAddress, 4> facets;
    std::size_t count;
    const FacetAddress* begin() const { return facets.data(); }
    const FacetAddress* end() const { return facets.data() + count; }
};

Neighbourhood NeighbourhoodOf(const FacetAddress& f, std::int32_t cells) {
    if (f.facing == Facing::Down) {
        return {{f, {f.i, f.j, Facing::Up}, {f.i, f.j + 1, Facing::Up}, {f.i + 1, f.j, Facing::Up}},
                4};
    }
    Neighbourhood n{{f}, 1};
    if (f.j > 0) n.facets[n.count++] = {f.i, f.j - 1, Facing::Down};
    if (f.i + f.j + 2 <= cells) n.facets[n.count++] = {f.i, f.j, Facing::Down};
    if (f.i > 0) n.facets[n.count++] = {f.i - 1, f.j, Facing::Down};
    return n;
}

// The triangles the repair has met. A surface triangle lives in its facet, a wall among the walls,
// and a split half where its partner lived, so a sliver finds its partner among a few facets'
// triangles and, through an index of their edges, the walls'.
class Workspace {
public:
    Workspace(std::int32_t cells, const FacetTriangles& facet, std::vector<SolidTriangle> walls)
        : cells_(cells), facet_(facet), walls_(walls.begin(), walls.end()) {
        for (std::size_t k = 0; k < walls.size(); ++k) Index(WallsStart + k, walls[k]);
    }

    const SolidTriangle* Find(Position position) const {
        const Position home = HomeOf(position);
        if (home != WallsStart) return InFacet(home, position);
        const std::optional<SolidTriangle>& t = position < SplitsStart
                                                    ? walls_[position - WallsStart]
                                                    : splits_[position - SplitsStart].triangle;
        return t ? &*t : nullptr;
    }

    // Rebuilds the facets around the surface triangle at position, each once.
    void LoadAround(Position position) {
        for (const FacetAddress& f : NeighbourhoodOf(FacetOf(position), cells_)) {
            const auto [it, added] = facets_.try_emplace(FacetStart(f));
            if (added) facet_(f, it->second);
        }
    }

    // The earliest triangle with the edge that is not flat, among the triangles around the
    // sliver at position and those of the walls.
    std::optional<Position> PartnerOf(Position sliver, Edge edge) const {
        std::optional<Position> best;
        const auto consider = [&](Position p, const SolidTriangle& t) {
            if ((!best || p < *best) && EdgeAt(t, edge) < 3 && !IsFlat(t)) best = p;
        };
        if (sliver < WallsStart) {
            for (const FacetAddress& f : NeighbourhoodOf(FacetOf(sliver), cells_)) {
                const auto facet = facets_.find(FacetStart(f));
                if (facet == facets_.end()) continue;
                for (const Located& t : facet->second) consider(t.position, t.triangle);
            }
        }
        const auto walls = wallEdges_.find(edge);
        if (walls != wallEdges_.end()) {
            for (const Position p : walls->second) consider(p, *Find(p));
        }
        return best;
    }

    void Remove(Position position) {
        const Position home = HomeOf(position);
        if (home != WallsStart) {
            std::erase_if(facets_.at(home),
                          [&](const Located& t) { return t.position == position; });
            return;
        }
        std::optional<SolidTriangle>& t = position < SplitsStart
                                              ? walls_[position - WallsStart]
                                              : splits_[position - SplitsStart].triangle;
        for (std::size_t k = 0; k < 3; ++k) std::erase(wallEdges_[EdgeOf(*t, k)], position);
        t.reset();
    }

    // Puts the triangle at position, a place it had, or the next split half, which lives where
    // partner does.
    void Put(Position position, const SolidTriangle& t, Position partner) {
        if (position >= SplitsStart + splits_.size()) splits_.push_back({HomeOf(partner), {}});
        const Position home = HomeOf(position);
        if (home != WallsStart) return facets_.at(home).push_back({position, t});
        (position < SplitsStart ? walls_[position - WallsStart]
                                : splits_[position - SplitsStart].triangle) = t;
        Index(position, t);
    }

    std::vector<SolidTriangle> Walls() const { return Present(WallsStart, walls_.size()); }
    std::vector<SolidTriangle> Splits() const { return Present(SplitsStart, splits_.size()); }
    Position NextSplit() const { return SplitsStart + splits_.size(); }

private:
    struct Split {
        Position home;
        std::optional<SolidTriangle> triangle;  // when it lives among the walls
    };

    // The start of a triangle's facet, or WallsStart for the walls.
    Position HomeOf(Position position) const {
        if (position < WallsStart) return FacetStart(FacetOf(position));
        if (position < SplitsStart) return WallsStart;
        return splits_[position - SplitsStart].home;
    }

    const SolidTriangle* InFacet(Position home, Position position) const {
        const auto facet = facets_.find(home);
        if (facet == facets_.end()) return nullptr;
        for (const Located& t : facet->second) {
            if (t.position == position) return &t.triangle;
        }
        return nullptr;
    }

    void Index(Position position, const SolidTriangle& t) {
        for (std::size_t k = 0; k < 3; ++k) wallEdges_[EdgeOf(t, k)].push_back(position);
    }

    std::vector<SolidTriangle> Present(Position start, std::size_t count) const {
        std::vector<SolidTriangle> triangles;
        for (Position p = start; p < start + count; ++p) {
            if (const SolidTriangle* t = Find(p)) triangles.push_back(*t);
        }
        return triangles;
    }

    std::int32_t cells_;
    const FacetTriangles& facet_;
    std::unordered_map<Position, std::vector<Located>> facets_;  // by facet start
    std::vector<std::optional<SolidTriangle>> walls_;
    std::vector<Split> splits_;
    std::unordered_map<Edge, std::vector<Position>> wallEdges_;  // of what lives among the walls
};

}  // namespace

bool NoAreaFromTheSides(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    const std::int64_t ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const std::int64_t vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    return uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0;
}

SliverRepairs RepairSlivers(std::span<const Located> surfaceSlivers,
                            std::vector<SolidTriangle> walls, std::int32_t cells,
                            const FacetTriangles& facet) {
    std::priority_queue<Position, std::vector<Position>, std::greater<>> queue;
    for (const Located& s : surfaceSlivers) queue.push(s.position);
    for (std::size_t k = 0; k < walls.size(); ++k) {
        if (IsFlat(walls[k])) queue.push(WallsStart + k);
    }
    SliverRepairs repairs;
    if (queue.empty()) {
        repairs.walls = std::move(walls);
        return repairs;
    }

    Workspace work(cells, facet, std::move(walls));
    std::unordered_map<Edge, std::vector<Position>> waiting;
    std::map<Position, std::optional<SolidTriangle>> surface;
    while (!queue.empty()) {
        const Position s = queue.top();
        queue.pop();
        if (s < WallsStart) work.LoadAround(s);
        const SolidTriangle* sliver = work.Find(s);
        if (!sliver) continue;
        // Rotate so the middle point comes last: the long edge then runs from corner 0 to 1.
        std::array<SolidCorner, 3> c = sliver->corners;
        for (int turn = 0; turn < 3 && !Between(c[0].point, c[1].point, c[2].point); ++turn) {
            std::rotate(c.begin(), c.begin() + 1, c.end());
        }
        const Edge across = EdgeOf(c[1].id, c[0].id);
        const std::optional<Position> at = work.PartnerOf(s, across);
        if (!at) {
            waiting[across].push_back(s);
            continue;
        }
        // The partner runs c[1] -> c[0] -> x; the middle point cuts it in two.
        const SolidTriangle partner = *work.Find(*at);
        const SolidCorner x = partner.corners[(EdgeAt(partner, across) + 2) % 3];
        const SolidTriangle first{{c[1], c[2], x}, partner.part};
        const SolidTriangle second{{c[2], c[0], x}, partner.part};
        --repairs.countChanges[static_cast<std::size_t>(sliver->part)];
        ++repairs.countChanges[static_cast<std::size_t>(partner.part)];
        work.Remove(s);
        work.Remove(*at);
        work.Put(*at, first, *at);
        work.Put(work.NextSplit(), second, *at);
        if (s < WallsStart) surface[s] = std::nullopt;
        if (*at < WallsStart) surface[*at] = first;
        // A sliver waiting for a partner across an edge of the new triangles may go now.
        for (const SolidTriangle* t : {&first, &second}) {
            for (std::size_t k = 0; k < 3; ++k) {
                const auto w = waiting.find(EdgeOf(*t, k));
                if (w == waiting.end()) continue;
                for (const Position p : w->second) queue.push(p);
                waiting.erase(w);
            }
        }
    }

    for (const auto& [position, t] : surface) repairs.surface.push_back({position, t});
    repairs.walls = work.Walls();
    repairs.splits = work.Splits();
    return repairs;
}

}  // namespace exporter

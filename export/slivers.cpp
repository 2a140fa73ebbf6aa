// The repair works on the triangles it has met: the facets around each sliver, rebuilt from the
// lattice, the walls and the halves split so far, with an index of their directed edges. Slivers
// are taken from a queue in the solid's order. One whose partner cannot be found (or is itself a
// sliver) waits on the edge it needs, and goes back into the queue when a repair makes a triangle
// with that edge, so each sliver is looked at only when something near it has changed.

#include "export/slivers.h"

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <utility>

namespace exporter {
namespace {

// A directed edge: from its first point to its second.
using Edge = std::pair<PointId, PointId>;

// Twice the signed area; all three components vanish exactly when the points are in one line.
std::array<std::int64_t, 3> Normal(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    const std::int64_t ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const std::int64_t vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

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

// The corner at which t has the directed edge from -> to, or 3.
std::size_t EdgeAt(const SolidTriangle& t, PointId from, PointId to) {
    for (std::size_t k = 0; k < 3; ++k) {
        if (t.corners[k].id == from && t.corners[(k + 1) % 3].id == to) return k;
    }
    return 3;
}

// A facet and the facets across its three edges: the up facet (i, j) meets the down facets
// (i, j - 1), (i, j) and (i - 1, j); the down facet (i, j) meets the up facets (i, j), (i, j + 1)
// and (i + 1, j), which always exist beside it.
std::vector<FacetAddress> Neighbourhood(const FacetAddress& f, std::int32_t cells) {
    std::vector<FacetAddress> facets{f};
    if (f.facing == Facing::Down) {
        facets.insert(
            facets.end(),
            {{f.i, f.j, Facing::Up}, {f.i, f.j + 1, Facing::Up}, {f.i + 1, f.j, Facing::Up}});
        return facets;
    }
    if (f.j > 0) facets.push_back({f.i, f.j - 1, Facing::Down});
    if (f.i + f.j + 2 <= cells) facets.push_back({f.i, f.j, Facing::Down});
    if (f.i > 0) facets.push_back({f.i - 1, f.j, Facing::Down});
    return facets;
}

class Workspace {
public:
    Workspace(std::int32_t cells, const FacetTriangles& facet) : cells_(cells), facet_(facet) {}

    void Add(Position position, const SolidTriangle& t) {
        live_[position] = t;
        for (std::size_t k = 0; k < 3; ++k) edges_[EdgeOf(t, k)].insert(position);
    }

    void Remove(Position position) {
        const auto it = live_.find(position);
        for (std::size_t k = 0; k < 3; ++k) edges_[EdgeOf(it->second, k)].erase(position);
        live_.erase(it);
    }

    const SolidTriangle* Find(Position position) const {
        const auto it = live_.find(position);
        return it == live_.end() ? nullptr : &it->second;
    }

    // Rebuilds the facets around the surface triangle at position, each once.
    void LoadAround(Position position) {
        for (const FacetAddress& f : Neighbourhood(FacetOf(position), cells_)) {
            if (!loaded_.insert(f).second) continue;
            std::vector<Located> triangles;
            facet_(f, triangles);
            for (const Located& t : triangles) {
                Add(t.position, t.triangle);
                surface_.push_back(t.position);
            }
        }
    }

    // The earliest triangle with the directed edge from -> to that is not flat.
    std::optional<Position> PartnerWith(PointId from, PointId to) const {
        const auto it = edges_.find({from, to});
        if (it == edges_.end()) return std::nullopt;
        for (const Position p : it->second) {
            if (!IsFlat(live_.at(p))) return p;
        }
        return std::nullopt;
    }

    // Every surface position rebuilt, in order; and the triangles still there from start on.
    std::vector<Position> Surface() const {
        std::vector<Position> surface = surface_;
        std::ranges::sort(surface);
        return surface;
    }
    std::vector<SolidTriangle> From(Position start, Position end) const {
        std::vector<SolidTriangle> triangles;
        for (auto it = live_.lower_bound(start); it != live_.end() && it->first < end; ++it) {
            triangles.push_back(it->second);
        }
        return triangles;
    }

private:
    static Edge EdgeOf(const SolidTriangle& t, std::size_t k) {
        return {t.corners[k].id, t.corners[(k + 1) % 3].id};
    }

    std::int32_t cells_;
    const FacetTriangles& facet_;
    std::map<Position, SolidTriangle> live_;
    std::map<Edge, std::set<Position>> edges_;
    std::set<FacetAddress> loaded_;
    std::vector<Position> surface_;
};

}  // namespace

bool InOneLine(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    return Normal(a, b, c) == std::array<std::int64_t, 3>{0, 0, 0};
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

    Workspace work(cells, facet);
    for (std::size_t k = 0; k < walls.size(); ++k) work.Add(WallsStart + k, walls[k]);
    std::map<Edge, std::vector<Position>> waiting;
    std::set<Position> changed;
    Position nextSplit = SplitsStart;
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
        const std::optional<Position> at = work.PartnerWith(c[1].id, c[0].id);
        if (!at) {
            waiting[{c[1].id, c[0].id}].push_back(s);
            continue;
        }
        // The partner runs c[1] -> c[0] -> x; the middle point cuts it in two.
        const SolidTriangle partner = *work.Find(*at);
        const SolidCorner x = partner.corners[(EdgeAt(partner, c[1].id, c[0].id) + 2) % 3];
        const SolidTriangle first{{c[1], c[2], x}, partner.part};
        const SolidTriangle second{{c[2], c[0], x}, partner.part};
        --repairs.countChanges[static_cast<std::size_t>(sliver->part)];
        ++repairs.countChanges[static_cast<std::size_t>(partner.part)];
        work.Remove(s);
        work.Remove(*at);
        work.Add(*at, first);
        work.Add(nextSplit++, second);
        changed.insert(*at);
        // A sliver waiting for a partner across an edge of the new triangles may go now.
        for (const SolidTriangle* t : {&first, &second}) {
            for (std::size_t k = 0; k < 3; ++k) {
                const auto w = waiting.find({t->corners[k].id, t->corners[(k + 1) % 3].id});
                if (w == waiting.end()) continue;
                for (const Position p : w->second) queue.push(p);
                waiting.erase(w);
            }
        }
    }

    for (const Position p : work.Surface()) {
        const SolidTriangle* t = work.Find(p);
        if (!t) {
            repairs.surface.push_back({p, std::nullopt});
        } else if (changed.contains(p)) {
            repairs.surface.push_back({p, *t});
        }
    }
    repairs.walls = work.From(WallsStart, SplitsStart);
    repairs.splits = work.From(SplitsStart, Position(-1));
    return repairs;
}

}  // namespace exporter

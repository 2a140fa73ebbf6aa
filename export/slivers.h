#pragma once
// Slivers: triangles whose three distinct corners lie in one line (tiny water triangles around a
// vertex just under the sea, walls under two outline points one above the other). One cannot
// simply be dropped, as its edges would lose their partners; instead the triangle across its long
// edge is split at its middle point, and the sliver goes.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "export/solid_plan.h"

namespace exporter {

// True when the triangle of the three points has an area seen from above.
inline bool SeenFromAbove(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    return std::int64_t{b.X - a.X} * (c.Y - a.Y) - std::int64_t{b.Y - a.Y} * (c.X - a.X) != 0;
}

// True when the triangle of the three points has no area seen from the front or the side either.
bool NoAreaFromTheSides(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c);

// True when the three points lie in one line, decided exactly in integers: when their normal,
// (b - a) x (c - a), is zero. Every triangle of a plan's walk is asked about, and nearly every one
// has an area seen from above, so that test is inline and the rest is not.
inline bool InOneLine(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    return !SeenFromAbove(a, b, c) && NoAreaFromTheSides(a, b, c);
}

struct SliverRepairs {
    std::vector<Replacement> surface;  // by position
    std::vector<SolidTriangle> walls;
    std::vector<SolidTriangle> splits;
    std::array<std::int64_t, PartCount> countChanges{};
};

// The triangles of one facet as its walk makes them, with their positions.
using FacetTriangles = std::function<void(const FacetAddress& facet, std::vector<Located>& out)>;

// Repairs the slivers among the surface's (found in order by the walk) and the walls'. Each is
// taken in the solid's order, the earliest that has a partner first, so a sliver whose partner is
// itself a sliver waits until that one is gone. A sliver looks for its partner only in its own
// and the neighbouring facets (rebuilt by facet), the walls and the halves split before it, so
// the repair costs a few facets each and never a scan of the whole solid.
SliverRepairs RepairSlivers(std::span<const Located> surfaceSlivers,
                            std::vector<SolidTriangle> walls, std::int32_t cells,
                            const FacetTriangles& facet);

}  // namespace exporter

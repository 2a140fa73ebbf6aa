// Each edge is walked one lattice step at a time from its back corner to CornerA. A segment with
// both ends above the sea gets a quadrilateral down to the sea level; a segment that crosses it
// gets the triangle between its dry end and the crossing (drawn as four points, two of them
// equal); a segment wholly under water gets nothing.

#include "render/walls.h"

#include <cstdint>

#include "render/colors.h"
#include "render/facet.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "terrain/wrap16.h"

namespace render {
namespace {

using terrain::TVertex;
using terrain::TVertexAddr;

// One point of the walk; Point holds the projection only while Vertex is dry.
struct TEdgePoint {
    TVertex Vertex;
    TVertexAddr Addr;
    ScreenPoint Point;
};

// The address field that falls by one at each step while J rises by one.
enum class FallingField : std::uint8_t { I, K };

TVertex AtSeaLevel(TVertex v) {
    v.Z = terrain::Wrap16(terrain::SeaLevel);
    return v;
}

// The wall under the surface from v1 to v2, whose projections q1 and q2 are already known.
void DrawWallQuad(Canvas& canvas, const TVertex& v1, const TVertex& v2, ScreenPoint q1,
                  ScreenPoint q2) {
    const ScreenPoint b1 = Project(AtSeaLevel(v1));
    const ScreenPoint b2 = Project(AtSeaLevel(v2));
    DrawPolygon(canvas, q1, q2, b2, b1, 4, WallColors);
}

void Reach(TEdgePoint& p, const TVertexAddr& addr) {
    p.Addr = addr;
    p.Vertex = terrain::GetVertex(addr);
    if (!IsWet(p.Vertex)) p.Point = Project(p.Vertex);
}

void DrawEdgeWall(Canvas& canvas, const TVertexAddr& start, FallingField falling) {
    TEdgePoint prev{};
    Reach(prev, start);
    for (std::uint32_t s = 1; s <= terrain::GridSize; ++s) {
        TVertexAddr addr = prev.Addr;
        addr.J = terrain::Low8(addr.J + 1);
        std::uint8_t& fall = falling == FallingField::I ? addr.I : addr.K;
        fall = terrain::Low8(fall - 1);
        TEdgePoint cur{};
        Reach(cur, addr);
        const bool prevWet = IsWet(prev.Vertex), curWet = IsWet(cur.Vertex);
        if (prevWet && !curWet) {
            const TVertex w = SeaCrossing(prev.Vertex, cur.Vertex, WetEnd::Keep);
            DrawWallQuad(canvas, w, cur.Vertex, Project(w), cur.Point);
        } else if (!prevWet && curWet) {
            const TVertex w = SeaCrossing(cur.Vertex, prev.Vertex, WetEnd::Keep);
            DrawWallQuad(canvas, prev.Vertex, w, prev.Point, Project(w));
        } else if (!prevWet) {
            DrawWallQuad(canvas, prev.Vertex, cur.Vertex, prev.Point, cur.Point);
        }
        prev = cur;
    }
}

}  // namespace

void DrawWalls(Canvas& canvas) {
    DrawEdgeWall(canvas, terrain::CornerC, FallingField::I);
    DrawEdgeWall(canvas, terrain::CornerB, FallingField::K);
}

}  // namespace render

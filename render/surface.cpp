// A painter's order over the subdivision triangles, with no sorting and no depth buffer. Every
// triangle splits at its edge midpoints into three corner children and a middle child of the
// opposite orientation; the children are visited farthest first (numbers give the order; the
// picture's top is the back):
//
//     inverted parent             upright parent
//            A                    C ----- BC ----- B
//           / \                    \  1  /  \  2  /
//          / 1 \                    \   /  3 \   /
//        AB --- CA                    CA ------ AB
//        / \ 2 / \                      \  4  /
//       / 4 \ / 3 \                      \   /
//      B --- BC --- C                      A
//
// Upright: C's corner, B's corner, the middle, A's corner. Inverted: A's corner, the middle, C's
// corner, B's corner. The first corner of every child is again its apex, so the roles hold down
// to the facets.

#include "render/surface.h"

#include "render/facet.h"
#include "render/settings.h"
#include "terrain/grid.h"

namespace render {
namespace {

using terrain::TVertex;
using terrain::TVertexAddr;

// The level whose triangles each report their 16 facets to the progress gauge.
constexpr std::int16_t ProgressLevel = 3;
constexpr std::uint16_t FacetsPerProgressLevelTriangle = 16;

// What every triangle of one walk shares, passed down as one pointer so that each call's six
// arguments travel in registers. A seventh goes on the stack, where the caller writes the
// orientation as a byte and the callee reads it back as a word: a load that cannot take its
// value from the store, which stalled each of a pass's 21845 calls.
struct Walk {
    Canvas& canvas;
    Progress& progress;
};

// Hands the four children of the triangle a, b, c, whose edges' midpoints are ab, bc and ca, to
// draw, farthest first, each as its three corners and orientation. The corners are addresses or
// the vertices read from them.
template <typename Corner, typename Draw>
void ForEachChild(const Corner& a, const Corner& b, const Corner& c, const Corner& ab,
                  const Corner& bc, const Corner& ca, Orientation orientation, Draw&& draw) {
    if (orientation == Orientation::Upright) {
        draw(ca, bc, c, Orientation::Upright);
        draw(ab, b, bc, Orientation::Upright);
        draw(bc, ca, ab, Orientation::Inverted);
        draw(a, ab, ca, Orientation::Upright);
    } else {
        draw(a, ca, ab, Orientation::Inverted);
        draw(bc, ca, ab, Orientation::Upright);
        draw(ca, c, bc, Orientation::Inverted);
        draw(ab, bc, b, Orientation::Inverted);
    }
}

// In outlined mode an inverted facet that lies wholly on one side of the sea level adds nothing:
// each of its edges belongs to an upright facet as well.
UncutFacet UncutOf(Orientation orientation) {
    const bool adds = DrawMode != OutlinedMode || orientation == Orientation::Upright;
    return adds ? UncutFacet::Draw : UncutFacet::Skip;
}

void DrawTriangle(const Walk& walk, const TVertexAddr& a, const TVertexAddr& b,
                  const TVertexAddr& c, std::int16_t level, Orientation orientation) {
    // Level is at least 1; anything lower is taken as a finest triangle rather than recursing on.
    if (level <= 1) {
        DrawFacet(walk.canvas, a, b, c, UncutOf(orientation));
        return;
    }
    const TVertexAddr ab = terrain::MidAddr(a, b);
    const TVertexAddr bc = terrain::MidAddr(b, c);
    const TVertexAddr ca = terrain::MidAddr(c, a);
    if (level == ProgressLevel) walk.progress.StepProgress(FacetsPerProgressLevelTriangle);
    if (level == 2) {
        // The four facets share six vertices, each read once here instead of once a facet.
        using terrain::GetVertex;
        ForEachChild(
            GetVertex(a), GetVertex(b), GetVertex(c), GetVertex(ab), GetVertex(bc), GetVertex(ca),
            orientation,
            [&walk](const TVertex& p, const TVertex& q, const TVertex& r, Orientation child) {
                DrawFacet(walk.canvas, p, q, r, UncutOf(child));
            });
        return;
    }
    const auto childLevel = static_cast<std::int16_t>(level - 1);
    ForEachChild(
        a, b, c, ab, bc, ca, orientation,
        [&walk, childLevel](const TVertexAddr& p, const TVertexAddr& q, const TVertexAddr& r,
                            Orientation child) { DrawTriangle(walk, p, q, r, childLevel, child); });
}

}  // namespace

void DrawSurface(Canvas& canvas, Progress& progress, const TVertexAddr& a, const TVertexAddr& b,
                 const TVertexAddr& c, std::int16_t level, Orientation orientation) {
    DrawTriangle(Walk{canvas, progress}, a, b, c, level, orientation);
}

}  // namespace render

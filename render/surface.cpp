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

void DrawTriangle(const Walk& walk, const TVertexAddr& a, const TVertexAddr& b,
                  const TVertexAddr& c, std::int16_t level, Orientation orientation) {
    // Level is at least 1; anything lower is taken as a finest triangle rather than recursing on.
    if (level <= 1) {
        // In outlined mode an inverted facet that lies wholly on one side of the sea level adds
        // nothing: each of its edges belongs to an upright facet as well.
        const bool adds = DrawMode != OutlinedMode || orientation == Orientation::Upright;
        DrawFacet(walk.canvas, a, b, c, adds ? UncutFacet::Draw : UncutFacet::Skip);
        return;
    }
    const TVertexAddr ab = terrain::MidAddr(a, b);
    const TVertexAddr bc = terrain::MidAddr(b, c);
    const TVertexAddr ca = terrain::MidAddr(c, a);
    if (level == ProgressLevel) walk.progress.StepProgress(FacetsPerProgressLevelTriangle);
    const auto child = static_cast<std::int16_t>(level - 1);
    if (orientation == Orientation::Upright) {
        DrawTriangle(walk, ca, bc, c, child, Orientation::Upright);
        DrawTriangle(walk, ab, b, bc, child, Orientation::Upright);
        DrawTriangle(walk, bc, ca, ab, child, Orientation::Inverted);
        DrawTriangle(walk, a, ab, ca, child, Orientation::Upright);
    } else {
        DrawTriangle(walk, a, ca, ab, child, Orientation::Inverted);
        DrawTriangle(walk, bc, ca, ab, child, Orientation::Upright);
        DrawTriangle(walk, ca, c, bc, child, Orientation::Inverted);
        DrawTriangle(walk, ab, bc, b, child, Orientation::Inverted);
    }
}

}  // namespace

void DrawSurface(Canvas& canvas, Progress& progress, const TVertexAddr& a, const TVertexAddr& b,
                 const TVertexAddr& c, std::int16_t level, Orientation orientation) {
    DrawTriangle(Walk{canvas, progress}, a, b, c, level, orientation);
}

}  // namespace render

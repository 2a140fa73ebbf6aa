// A facet is drawn by how many of its corners are wet. Whole triangles go out as they are; a
// triangle that crosses the sea level is reordered so that the odd corner comes first, cut at the
// two crossings on that corner's edges, and drawn as a water shape and then a land shape, so the
// coastline between them takes the land pen. Only local copies of the vertices change.

#include "render/facet.h"

#include "render/colors.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/settings.h"
#include "render/shading.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "terrain/wrap16.h"

namespace render {
namespace {

using terrain::TVertex;

constexpr std::int16_t Triangle = 3;
constexpr std::int16_t Quadrilateral = 4;

std::int16_t SeaHeight() { return terrain::Wrap16(terrain::SeaLevel); }

// W + (D - W) * t / WorldScale: a 16-bit difference, its 32-bit product, a 16-bit result.
std::int16_t StepToward(std::int16_t w, std::int16_t d, std::int32_t t) {
    const std::int32_t offset = std::int32_t{terrain::Diff16(d, w)} * t / terrain::WorldScale;
    return terrain::Wrap16(std::int32_t{w} + terrain::Wrap16(offset));
}

// Land in the flat land pair, or in rendered mode in the gray of its three points.
TColorPair LandPair(const TVertex& v1, const TVertex& v2, const TVertex& v3) {
    if (DrawMode != RenderedMode) return LandColors;
    const TColor shade = ShadeColor(v1, v2, v3);
    return MakeColorPair(shade, shade);
}

void DrawWholeFacet(Canvas& canvas, TVertex& va, TVertex& vb, TVertex& vc, int wetCount) {
    if (wetCount == 0) {
        const TColorPair land = LandPair(va, vb, vc);
        const ScreenPoint pc = Project(vc);
        DrawPolygon(canvas, Project(va), Project(vb), pc, pc, Triangle, land);
        return;
    }
    va.Z = vb.Z = vc.Z = SeaHeight();
    const ScreenPoint pc = Project(vc);
    DrawPolygon(canvas, Project(va), Project(vb), pc, pc, Triangle, WaterColors);
}

// VA dry, VB and VC wet: a water quadrilateral behind a land triangle at VA.
void DrawOneDry(Canvas& canvas, TVertex& va, TVertex& vb, TVertex& vc) {
    const TVertex w1 = SeaCrossing(vb, va, WetEnd::Flatten);
    const TVertex w2 = SeaCrossing(vc, va, WetEnd::Flatten);
    const ScreenPoint pa = Project(va), pb = Project(vb), pc = Project(vc);
    const ScreenPoint pw1 = Project(w1), pw2 = Project(w2);
    DrawPolygon(canvas, pw1, pb, pc, pw2, Quadrilateral, WaterColors);
    DrawPolygon(canvas, pw1, pa, pw2, pw2, Triangle, LandPair(w1, va, w2));
}

// VA wet, VB and VC dry: a water triangle at VA and a land quadrilateral. Both crossings are
// found from VA's own height; only the second lowers it.
void DrawOneWet(Canvas& canvas, TVertex& va, TVertex& vb, TVertex& vc) {
    const TVertex w1 = SeaCrossing(va, vb, WetEnd::Keep);
    const TVertex w2 = SeaCrossing(va, vc, WetEnd::Flatten);
    const ScreenPoint pa = Project(va), pb = Project(vb), pc = Project(vc);
    const ScreenPoint pw1 = Project(w1), pw2 = Project(w2);
    DrawPolygon(canvas, pw1, pa, pw2, pw2, Triangle, WaterColors);
    DrawPolygon(canvas, pw1, pb, pc, pw2, Quadrilateral, LandPair(w1, vb, vc));
}

}  // namespace

bool IsWet(const TVertex& v) { return std::int32_t{v.Z} <= std::int32_t{terrain::SeaLevel}; }

TVertex SeaCrossing(TVertex& wet, const TVertex& dry, WetEnd wetEnd) {
    // Heights come from any file; widen before subtracting.
    const std::int32_t d = std::int32_t{dry.Z} - wet.Z;
    const std::int32_t t = (std::int32_t{terrain::SeaLevel} - wet.Z) * terrain::WorldScale / d;
    const TVertex crossing =
        terrain::MakeVertex(StepToward(wet.X, dry.X, t), StepToward(wet.Y, dry.Y, t), SeaHeight());
    if (wetEnd == WetEnd::Flatten) wet.Z = SeaHeight();
    return crossing;
}

void DrawFacet(Canvas& canvas, const terrain::TVertexAddr& a, const terrain::TVertexAddr& b,
               const terrain::TVertexAddr& c, UncutFacet uncut) {
    DrawFacet(canvas, terrain::GetVertex(a), terrain::GetVertex(b), terrain::GetVertex(c), uncut);
}

void DrawFacet(Canvas& canvas, TVertex va, TVertex vb, TVertex vc, UncutFacet uncut) {
    const bool wetA = IsWet(va), wetB = IsWet(vb), wetC = IsWet(vc);
    const int wetCount = int{wetA} + int{wetB} + int{wetC};
    switch (wetCount) {
    case 0:
    case 3:
        if (uncut == UncutFacet::Draw) DrawWholeFacet(canvas, va, vb, vc, wetCount);
        break;
    case 2:
        if (wetA && wetB) {
            terrain::SwapVertices(va, vc);
        } else if (wetA) {
            terrain::SwapVertices(va, vb);
        }
        DrawOneDry(canvas, va, vb, vc);
        break;
    default:
        if (wetB) {
            terrain::SwapVertices(va, vb);
        } else if (wetC) {
            terrain::SwapVertices(va, vc);
        }
        DrawOneWet(canvas, va, vb, vc);
        break;
    }
}

}  // namespace render

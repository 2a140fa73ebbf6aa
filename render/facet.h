#pragma once
// One finest triangle of the mesh, cut at the sea level: what lies at or below it is drawn flat
// as water, the rest as land.

#include <cstdint>

#include "render/canvas.h"
#include "terrain/vertex.h"

namespace render {

// At or below SeaLevel, both widened to 32 bits: every negative height is wet.
bool IsWet(const terrain::TVertex& v);

// Whether SeaCrossing lowers its wet end to the sea level once the crossing is found.
enum class WetEnd : std::uint8_t { Keep, Flatten };

// The point at SeaLevel on the edge from wet to dry, both steps truncated toward the wet end.
// Callers always pass one wet and one dry vertex. The height difference is taken in 32 bits, so
// heights of any file (even 65535 apart) give 0 <= t < WorldScale; heights that generation makes
// lie close enough together that the difference also fits in 16 bits, so there it equals
// Diff16 of the two heights.
terrain::TVertex SeaCrossing(terrain::TVertex& wet, const terrain::TVertex& dry, WetEnd wetEnd);

// Whether DrawFacet draws a triangle that lies wholly on one side of the sea level; one that
// crosses it is always drawn.
enum class UncutFacet : std::uint8_t { Draw, Skip };

// Draws the triangle with corners at these addresses, water first where the sea level cuts it.
void DrawFacet(Canvas& canvas, const terrain::TVertexAddr& a, const terrain::TVertexAddr& b,
               const terrain::TVertexAddr& c, UncutFacet uncut);

// The same for the vertices read from those addresses, for a walk that reads each vertex once
// for all the facets around it.
void DrawFacet(Canvas& canvas, terrain::TVertex va, terrain::TVertex vb, terrain::TVertex vc,
               UncutFacet uncut);

}  // namespace render

#pragma once
// The gray of a rendered land facet: 235 where the line from its centroid to its first vertex
// runs along the line from LightVector to the centroid, down to 55 where the two are
// perpendicular. A failure of the arithmetic gives palette-relative white.

#include <cstdint>

#include "render/canvas.h"
#include "terrain/vertex.h"

namespace render {

// A point above the middle of the ground square, behind the landscape and high above it.
inline constexpr terrain::TVertex LightVector{2500, 7500, 25000};

// (X1 + X2 + X3) / 3 and so on, the sums exact, the division truncating toward zero.
terrain::TVertex Centroid(const terrain::TVertex& v1, const terrain::TVertex& v2,
                          const terrain::TVertex& v3);

// a - b field by field, each wrapped to 16 bits.
terrain::TVertex VectorDiff(const terrain::TVertex& a, const terrain::TVertex& b);

// The sum of the three full 32-bit products, wrapped to 32 bits (it only wraps for vectors that
// a hostile file can produce).
std::int32_t DotProduct(const terrain::TVertex& a, const terrain::TVertex& b);

// The angle whose cosine is c in steps of half a degree, 0 to 180:
// Round(|ArcTan(sqrt(1 - c^2) / c)| / (pi/2) x 180), the arctangent stored as a double and the
// rest evaluated in extended precision; 180, a right angle, where the arctangent fails (c is 0,
// or |c| exceeds 1 and the root has no value).
std::int32_t AngleSteps(double c);

// Palette-relative gray g (bytes g, g, g, 2 from the lowest): 55..235, or 255 after a failure.
// The order matters: v1 is the vertex the in-facet direction points to.
TColor ShadeColor(const terrain::TVertex& v1, const terrain::TVertex& v2,
                  const terrain::TVertex& v3);

}  // namespace render

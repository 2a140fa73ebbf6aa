#pragma once
// The fixed view: every point is moved toward the image of EyePoint in proportion to its depth Y,
// and one WorldScale of X and of Z at depth 0 spans the whole output.

#include <cstdint>

#include "render/canvas.h"
#include "terrain/vertex.h"

namespace render {

// A vertex in units of WorldScale.
struct TRealVector {
    double X;
    double Y;
    double Z;
};

inline constexpr terrain::TVertex EyePoint{1500, 25000, 15000};

// Pixel size of the surface being drawn on; set at the start of every pass and read by Project.
inline std::int16_t OutputWidth = 0, OutputHeight = 0;

// Each coordinate divided by WorldScale, rounded to a double.
TRealVector ScaleVertex(const terrain::TVertex& v);

// The screen point of v for OutputWidth and OutputHeight, rounded ties-to-even and wrapped to
// 16 bits; never clamped to the surface.
ScreenPoint Project(const terrain::TVertex& v);

}  // namespace render

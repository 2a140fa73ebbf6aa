#pragma once
// Random landscapes by midpoint displacement. NewTerrain prepares the grid for the current Plys
// and places the three corners; Subdivide(CornerA, CornerB, CornerC, Plys) then fills the rest.

#include <array>
#include <cstdint>

#include "terrain/vertex.h"

namespace terrain {

// Displacement amplitude by level (index 1..8; 0 unused): 3000 >> (Plys - level + 1).
inline std::array<std::uint16_t, 9> Amplitude{};

// Random(a) + Random(a) - a, in 16 bits: a triangular offset in -a .. a - 2.
std::int16_t RandomOffset(std::uint16_t a);

// Sets the sizes and amplitudes from Plys, marks every grid entry unset and stores three corners
// with random heights around SeaLevel, the lowest at CornerA.
void NewTerrain();

// One complete landscape of depth Plys: NewTerrain, then Subdivide over the three corners.
void GenerateTerrain();

// Displaces the edge midpoints of the triangle p1, p2, p3 and recurses into its four children,
// Level - 1 levels deep.
void Subdivide(const TVertexAddr& p1, const TVertexAddr& p2, const TVertexAddr& p3,
               std::uint16_t level);

}  // namespace terrain

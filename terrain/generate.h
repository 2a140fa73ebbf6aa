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

// The factors on the displacement that the command line offers: below 1 rolling hills, above 1
// crags. At 1 the amplitudes stay as NewTerrain sets them.
inline constexpr double MinRoughness = 0.25;
inline constexpr double MaxRoughness = 4;
inline constexpr double DefaultRoughness = 1;

// Multiplies the amplitudes of the levels Subdivide uses, 2..Plys, by roughness (above 0, at most
// MaxRoughness), each rounded to the nearest integer and at least 1, so that no offset asks for
// Random(0). The entry of level 1 keeps its value: the exports' refinement starts from it, and a
// landscape file, which does not record the roughness, must refine as its generation did. Called
// between NewTerrain and Subdivide.
void ScaleAmplitudes(double roughness);

// One complete landscape of depth Plys: NewTerrain, the amplitudes scaled by roughness, then
// Subdivide over the three corners.
void GenerateTerrain(double roughness = DefaultRoughness);

// Displaces the edge midpoints of the triangle p1, p2, p3 and recurses into its four children,
// Level - 1 levels deep.
void Subdivide(const TVertexAddr& p1, const TVertexAddr& p2, const TVertexAddr& p3,
               std::uint16_t level);

}  // namespace terrain

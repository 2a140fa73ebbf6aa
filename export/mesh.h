#pragma once
// The landscape as a triangle mesh in world units (X, Y on the ground, Z up), the way the picture
// shows it at the current SeaLevel: dry ground as it is, wet ground flattened onto the sea plane,
// facets that cross the sea level split along the coastline at the same points the picture uses.
// The mesh is a closed solid: vertical walls under all three outer edges and a flat base.

#include <array>
#include <cstdint>
#include <vector>

#include "render/colors.h"

namespace exporter {

enum class Part : std::uint8_t { Land, Water, Wall };

// Wide enough for the base, which can lie below the 16-bit range of the heights.
struct MeshPoint {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Z;
    friend constexpr bool operator==(const MeshPoint&, const MeshPoint&) = default;
};

// Corners index Mesh::points, counter-clockwise seen from outside the solid.
struct MeshTriangle {
    std::array<std::uint32_t, 3> corners;
    Part part;
};

struct Mesh {
    std::vector<MeshPoint> points;
    std::vector<MeshTriangle> triangles;
};

// The screen's fill colour of each part (green, navy, silver) as 0xRRGGBB; a TColor keeps red in
// its low byte.
constexpr std::uint32_t PartColor(Part part) {
    const render::TColor c = part == Part::Land    ? render::ScreenLand.Brush
                             : part == Part::Water ? render::ScreenWater.Brush
                                                   : render::ScreenWall.Brush;
    return (c & 0xFFu) << 16 | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

inline constexpr std::int32_t DefaultBaseDepth = 200;

// The depth the mesh follows: Plys, as the picture walks the lattice, but never finer than the
// grid in memory.
std::uint8_t MeshDepth();

// The solid at the given depth (1..GridDepth()). The base lies baseDepth (at least 1) below the
// lowest point of the surface. No triangle has zero area, every edge belongs to exactly two
// triangles. An empty mesh when the ground triangle has no area (no solid can be made).
Mesh BuildSolid(std::uint8_t depth, std::int32_t baseDepth);

// The share of the ground under water, 0..1: the X,Y area of the water pieces of the split
// facets over the X,Y area of all pieces.
double WaterShare(std::uint8_t depth);

}  // namespace exporter

#pragma once
// The landscape as a triangle mesh (X, Y on the ground, Z up), the way the picture shows it at the
// current SeaLevel: dry ground as it is, wet ground flattened onto the sea plane, facets that cross
// the sea level split along the coastline at the same points the picture uses (on a refined
// lattice, at the exact points of its real heights). The mesh is a closed solid: vertical walls
// under all three outer edges and a flat base. It is in world units, or sized in millimetres;
// solid.h hands it to the file formats.

#include <cstdint>
#include <optional>
#include <string_view>

#include "render/colors.h"

namespace exporter {

enum class Part : std::uint8_t { Land, Water, Wall };

// A point shared by parts of different colours takes one vertex per part in the formats that
// colour their vertices; Wall is the last part.
inline constexpr std::size_t PartCount = static_cast<std::size_t>(Part::Wall) + 1;

// Coordinates in whole steps of the solid's step, wide enough for the base, which can lie below
// the 16-bit range of the heights.
struct MeshPoint {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Z;
    friend constexpr bool operator==(const MeshPoint&, const MeshPoint&) = default;
};

// A coordinate of so many steps of a power-of-two step as the float the files hold. The steps, less
// than 2^24 from the origin, the step and their product are all exact as floats, so one product
// of floats gives what the product in doubles, rounded to a float, would.
constexpr float CoordinateOf(std::int32_t steps, float step) {
    return static_cast<float>(steps) * step;
}

// The least and the greatest coordinate on each axis of a solid's points.
struct MeshBox {
    MeshPoint least;
    MeshPoint most;
};

enum class Units : std::uint8_t { World, Millimetres };

// The axis that points up in a file: Z, as the landscape has it, or Y, as most 3-D tools and
// engines take it.
enum class Up : std::uint8_t { Z, Y };

// A point as a file with that axis up holds it. Y up turns the solid a quarter about the X axis,
// (x, y, z) to (x, z, -y): a rotation, so the solid stays right-handed and every triangle keeps
// its winding, facing out.
constexpr MeshPoint Oriented(const MeshPoint& p, Up up) {
    return up == Up::Z ? p : MeshPoint{p.X, p.Z, -p.Y};
}

// The screen's fill colour of each part (green, navy, silver) as 0xRRGGBB; a TColor keeps red in
// its low byte.
constexpr std::uint32_t PartColor(Part part) {
    const render::TColor c = part == Part::Land    ? render::ScreenLand.Brush
                             : part == Part::Water ? render::ScreenWater.Brush
                                                   : render::ScreenWall.Brush;
    return (c & 0xFFu) << 16 | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// The name of each part's material in the formats that name them.
constexpr std::string_view MaterialName(Part part) {
    return part == Part::Land ? "land" : part == Part::Water ? "water" : "walls";
}

inline constexpr std::int32_t DefaultBaseDepth = 200;

// How the solid is sized.
struct SolidShape {
    std::int32_t baseDepth = DefaultBaseDepth;  // from the lowest surface point down, at least 1
    double zScale = 1;  // multiplies heights, the sea level and the base depth
    std::optional<double> longerSideMm = {};  // sizes the longer ground side to so many millimetres
};

}  // namespace exporter

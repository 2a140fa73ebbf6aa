#pragma once
// The surface as a 16-bit grayscale raster, in one of two layouts:
// - the lattice: (Side + 1) pixels square, row i and column j of the (refined) lattice, 0 outside
//   the triangle;
// - the ground: N x N square cells over the square whose side is the longer of the ground's X and
//   Y spans, from its smallest X and Y; row 0 at the largest Y, columns toward larger X; a cell
//   holds the height of the surface under its centre, 0 when that lies outside the triangle.
// Heights map linearly from the surface's lowest (gray 1) to its highest (gray 65535), all 1 when
// the surface is flat.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/refine.h"

namespace exporter {

enum class Layout : std::uint8_t { Lattice, Ground };

struct Heightmap {
    std::uint16_t side;               // pixels per row and per column
    std::vector<std::uint16_t> gray;  // row by row, side * side values
    double lowest;                    // the surface's lowest height, gray 1
    double highest;                   // and its highest, gray 65535
    Layout layout;
    double cellSize;               // world units per cell of the ground layout; 0 for the lattice
    std::array<double, 2> origin;  // world X and Y of the first pixel's centre
    bool wholeHeights;             // every height a whole number that its gray gives back
};

inline constexpr std::uint16_t MinGroundCells = 2;
inline constexpr std::uint16_t MaxGroundCells = 8193;

// 1 + round((z - lowest) * 65534 / (highest - lowest)), halves rounded up; 1 when flat, and the
// end of the range for a height beyond it. For whole numbers this is exact integer rounding.
std::uint16_t GrayOf(double z, double lowest, double highest);

// The raster of the lattice.
Heightmap LatticeHeightmap(const RefinedLattice& lattice);

// The surface resampled onto cells x cells (MinGroundCells..MaxGroundCells) square ground cells,
// each the linear interpolation on the facet under its centre. None when the ground has no
// extent to divide.
std::optional<Heightmap> GroundHeightmap(const RefinedLattice& lattice, std::uint16_t cells);

// Netpbm P5 with maxval 65535: two bytes per pixel, most significant first.
std::string PgmBytes(const Heightmap& map);

// Raw 16-bit grays, least significant byte first, row by row, no header.
std::string R16Bytes(const Heightmap& map);

// What a reader needs to place the grays and turn them back into heights: a small JSON object.
struct SidecarFacts {
    std::uint8_t plys;
    std::optional<std::uint32_t> seed;  // only for a generated landscape
    std::uint16_t seaLevel;
    std::int32_t worldScale;
    std::uint8_t refine = 0;
    std::optional<double> longerSideMm = {};  // the ground's longer side when sized in millimetres
    std::optional<double> roughness = {};     // a generated landscape's, when it was not 1
};
std::string SidecarJson(const Heightmap& map, const SidecarFacts& facts);

}  // namespace exporter

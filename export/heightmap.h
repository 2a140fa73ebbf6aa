#pragma once
// The surface as a 16-bit grayscale raster, in one of these layouts:
// - the lattice: (Side + 1) pixels square, row i and column j of the (refined) lattice, 0 outside
//   the triangle;
// - the ground: N x N square cells over the square whose side is the longer of the ground's X and
//   Y spans, from its smallest X and Y; row 0 at the largest Y, columns toward larger X; a cell
//   holds the height of the surface under its centre, 0 when that lies outside the triangle, or
//   the gray of a fill;
// - the square tile: the same over the largest square inside the triangle of the ground's three
//   corners, each cell the height of the lattice at the centre's place between the corners.
// Heights map linearly from the surface's lowest (gray 1) to its highest (gray 65535), all 1 when
// the surface is flat.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/block_output.h"
#include "export/ground_area.h"
#include "export/progress.h"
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
    GroundArea area = GroundArea::Triangle;
    OutsideFill fill = OutsideFill::Nodata;
    // The ground's longer span in cells: side but for the square tile. --scale-to sizes that span.
    double cellsAcrossGround = side;
    // World X and Y of the first cell's outer corner, half a cell up and left of its centre; 0 for
    // the lattice.
    std::array<double, 2> corner = {};
};

inline constexpr std::uint16_t MinGroundCells = 2;
inline constexpr std::uint16_t MaxGroundCells = 8193;

// 1 + round((z - lowest) * 65534 / (highest - lowest)), halves rounded up; 1 when flat, and the
// end of the range for a height beyond it. For whole numbers this is exact integer rounding.
std::uint16_t GrayOf(double z, double lowest, double highest);

// Whether the map has cells of no height: gray 0 outside the triangle, unfilled.
bool HasNodata(const Heightmap& map);

// height = offset + scale * gray, for every gray from 1 to 65535, within scale / 2 of the height
// it was made from; the sidecar writes both.
struct GrayDecoding {
    double offset, scale;

    double operator()(std::uint16_t gray) const { return offset + scale * gray; }
};
GrayDecoding DecodingOf(const Heightmap& map);

// Each of the three tells progress how far it has come: the raster's rows, or for the ground the
// landscape's facets drawn.

// The raster of the lattice.
Heightmap LatticeHeightmap(const RefinedLattice& lattice, const WorkProgress& progress = {});

// The surface resampled onto cells x cells (MinGroundCells..MaxGroundCells) square ground cells,
// each the linear interpolation on the facet under its centre. None when the ground has no
// extent to divide.
std::optional<Heightmap> GroundHeightmap(const RefinedLattice& lattice, std::uint16_t cells,
                                         const WorkProgress& progress = {});

// The surface's lattice over the largest square inside the ground triangle of its corners,
// cells x cells (MinGroundCells..MaxGroundCells), every cell inside: each the height of the
// refined lattice at its centre's place between the corners, interpolated on the refined facet
// there. None when the corners lie on one line.
std::optional<Heightmap> SquareHeightmap(const RefinedLattice& lattice, std::uint16_t cells,
                                         const WorkProgress& progress = {});

// Gives the cells outside the triangle of a ground heightmap (gray 0) the fill's gray.
void FillOutside(Heightmap& map, OutsideFill fill, double seaLevel);

// The two formats of grays alone, streamed a row at a time and telling the rows written; false
// when a write fails.
// Netpbm P5 with maxval 65535: two bytes per pixel, most significant first.
bool WritePgm(const Heightmap& map, const StreamOutput& output);
// Raw 16-bit grays, least significant byte first, row by row, no header.
bool WriteR16(const Heightmap& map, const StreamOutput& output);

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

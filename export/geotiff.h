#pragma once
// Ground heightmaps as GeoTIFF files for GIS tools: 32-bit float heights, one strip of rows after
// another, placed on the ground by a pixel scale and a tie point in a local engineering
// coordinate system (the world's own X and Y, no projection, no datum). The heights are those
// the grays decode to through the sidecar's offset and scale, so every format of a map holds the
// same heights; the cells outside the triangle hold the nodata value the file declares. libtiff
// writes the file through its client I/O as a stream, the GeoTIFF keys among its tags.

#include <limits>
#include <optional>
#include <string>

#include "export/block_output.h"
#include "export/heightmap.h"

namespace exporter {

// The cells of no height: the lowest float, which no height comes near.
inline constexpr float GeoTiffNodata = std::numeric_limits<float>::lowest();

// What the file says besides the heights.
struct GeoTiffFacts {
    std::string description;  // ImageDescription
    std::string software;     // Software
    // Millimetres to a world unit when the ground is sized in millimetres (--scale-to): heights,
    // cell sizes and places are then written in millimetres. None for world units, which the
    // file declares as metres, the unit they stand for.
    std::optional<double> millimetresPerUnit;
};

// The GeoTIFF of a ground heightmap (Layout::Ground), streamed as its rows are written and
// telling them; false, with the reason, when it cannot be encoded or written.
bool WriteGeoTiff(const Heightmap& map, const GeoTiffFacts& facts, const StreamOutput& output,
                  std::string& why);

}  // namespace exporter

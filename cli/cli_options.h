#pragma once
// The plain settings that varnello-cli's command line is parsed into, apart from the parser so
// that the option values that fill them need only this.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "cli/formats.h"
#include "export/ground_area.h"
#include "export/mesh.h"
#include "terrain/settings.h"

namespace cli {

// Sea levels FROM, FROM + STEP, ... up to TO, one picture each.
struct SeaSweep {
    std::uint16_t from;
    std::uint16_t to;
    std::uint16_t step;
};

struct CliOptions {
    std::optional<std::uint8_t> plys;  // generation depth, or the traversal depth of a loaded file
    std::optional<std::uint32_t> seed;
    std::uint16_t seaLevel = terrain::DefaultSeaLevel;
    std::optional<double> roughness;  // the factor on a generated landscape's displacement
    std::optional<std::filesystem::path> load;
    std::optional<std::filesystem::path> save;
    std::optional<std::filesystem::path>
        exportFile;  // .stl, .obj, .ply or .glb; "-" standard output
    std::optional<std::filesystem::path> heightmap;  // .png, .pgm or .r16, with a .json beside it
    std::optional<std::uint16_t> heightmapSize;      // ground cells per side of a resampled one
    std::optional<exporter::GroundArea> heightmapArea;   // where the resampled cells lie
    std::optional<exporter::OutsideFill> heightmapFill;  // what the cells outside the triangle hold
    std::optional<std::uint8_t> refine;  // levels of displacement past the landscape, for exports
    std::optional<std::int32_t> baseDepth;  // from the lowest surface point down
    std::optional<double> scaleTo;          // the longer ground side of a mesh, in millimetres
    std::optional<double> zScale;           // multiplies a mesh's heights, sea level and base depth
    std::optional<exporter::Up> up;         // the axis up in an .obj or .ply
    std::optional<SeaSweep> sweep;
    bool info = false;
    std::uint8_t mode = 0;                   // render::DrawMode: outlined, filled, rendered
    std::int16_t width = 640, height = 480;  // the picture's size in pixels, 1..32767 each
    bool printerColors = false;
    std::optional<std::filesystem::path> output;  // .bmp, .png, .svg or .pdf; "-" standard output
    std::optional<std::filesystem::path> trace;   // "-" for standard output
    std::optional<FileFormat> format;             // for outputs whose names give none
    // The formats of output, exportFile and heightmap, from their names or from format; each
    // holds only while its output is given.
    FileFormat outputFormat = FileFormat::Png;
    FileFormat exportFormat = FileFormat::Stl;
    FileFormat heightmapFormat = FileFormat::Png;
    bool time = false;  // stage times to standard error at the end
    bool help = false;
    bool version = false;
};

}  // namespace cli

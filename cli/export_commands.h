#pragma once
// The commands that take a landscape elsewhere: a mesh file, a heightmap with its sidecar, and
// the share of the ground under water for --info. run.cpp calls them once the landscape is made.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/description.h"
#include "cli/failure.h"
#include "cli/options.h"
#include "cli/stage_times.h"
#include "export/block_output.h"
#include "export/heightmap.h"

namespace cli {

// Writes what --export and --heightmap ask for, each file describing the landscape it holds and
// what shaped it: --refine, --heightmap-size, --scale-to and --z-scale. Each file is streamed as
// it is encoded, and the files that belong together (an .obj and its .mtl, a heightmap and its
// .json) are committed with files::CommitTogether, so a failure leaves no partial file and two
// runs at once never a mixed pair. A name of standard output (cli/target_kind.h) means out. Only
// a regular file gets the file beside it: a mesh or a heightmap to standard output, a device or a
// FIFO goes alone, an .obj then naming no material library.
// Adds the time of each stage to times and, when the exports are long and err is a terminal,
// shows their progress there on one bar. Fails naming the file and the reason.
bool RunExports(const CliOptions& options, const LandscapeOrigin& origin, std::ostream& out,
                std::ostream& err, StageTimes& times, CliFailure& failure);

// The heightmap as a 16-bit grayscale PNG whose text names the program and the description,
// telling the rows written; false, with the reason, when it cannot be encoded or written.
bool HeightmapPng(const exporter::Heightmap& map, const std::string& description,
                  const exporter::StreamOutput& output, std::string& why);

// The files beside an output: the material library of an .obj mesh, the sidecar of a heightmap.
std::filesystem::path MaterialLibraryOf(const std::filesystem::path& mesh);
std::filesystem::path SidecarOf(const std::filesystem::path& heightmap);
// Whether a heightmap of the format has a sidecar: a GeoTIFF places its cells and declares its
// nodata itself, and its heights are no grays for a sidecar to map.
bool HasSidecar(FileFormat heightmapFormat);

// The --info line "water P%": the X,Y ground area of the water pieces of the split facets over
// the area of all of them, at the sea level and depth of the picture.
void PrintWaterShare(std::ostream& out);

}  // namespace cli

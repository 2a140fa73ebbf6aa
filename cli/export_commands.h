#pragma once
// The commands that take a landscape elsewhere: a mesh file, a heightmap with its sidecar, and
// the share of the ground under water for --info. run.cpp calls them once the landscape is made.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace cli {

// Writes what --export and --heightmap ask for, each file through a temporary that replaces
// the target only when complete. Returns ExitOk, or ExitIoError after naming the file and the
// reason on err.
int RunExports(const CliOptions& options, const std::optional<std::uint32_t>& seed,
               std::ostream& err);

// Why a --sweep name pattern is refused ("has no %d"), or empty when it holds exactly one integer
// conversion (%d, %5d or %05d, width up to 2 digits) and no other % directive. The pattern is
// never handed to printf; SweepFileName fills it in itself.
std::string CheckSweepPattern(std::string_view pattern);

// The pattern with its conversion replaced by the sea level, padded to the width asked for.
std::string SweepFileName(std::string_view pattern, std::uint16_t seaLevel);

// One picture of a sweep: its file and the sea level it shows.
struct SweepPicture {
    std::filesystem::path file;
    std::uint16_t seaLevel;
};

// The pictures of the sweep, FROM, FROM + STEP, ... up to TO, named by the (checked) pattern.
std::vector<SweepPicture> SweepPictures(const SeaSweep& sweep, std::string_view pattern);

// A usage error in the export options taken together (--sweep without -o, a bad pattern), or
// empty.
std::string CheckExportOptions(const CliOptions& options);

// The --info line "water P%": the X,Y ground area of the water pieces of the split facets over
// the area of all of them, at the sea level and depth of the picture.
void PrintWaterShare(std::ostream& out);

}  // namespace cli

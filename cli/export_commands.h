#pragma once
// The commands that take a landscape elsewhere: a mesh file, a heightmap with its sidecar, and
// the share of the ground under water for --info. run.cpp calls them once the landscape is made.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/description.h"
#include "cli/failure.h"
#include "cli/options.h"

namespace cli {

// Writes what --export and --heightmap ask for, each file through a temporary that replaces
// the target only when complete, each describing the landscape it holds. Fails naming the file
// and the reason.
bool RunExports(const CliOptions& options, const LandscapeOrigin& origin, CliFailure& failure);

// The --info line "water P%": the X,Y ground area of the water pieces of the split facets over
// the area of all of them, at the sea level and depth of the picture.
void PrintWaterShare(std::ostream& out);

}  // namespace cli

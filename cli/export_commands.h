#pragma once
// The commands that take a landscape elsewhere: a mesh file, a heightmap with its sidecar, and
// the share of the ground under water for --info. run.cpp calls them once the landscape is made.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/options.h"

namespace cli {

// Writes what --export and --heightmap ask for, each file through a temporary that replaces
// the target only when complete. Returns ExitOk, or ExitIoError after naming the file and the
// reason on err.
int RunExports(const CliOptions& options, const std::optional<std::uint32_t>& seed, std::ostream& err);

// Why a --sweep name pattern is refused ("has no %d"), or empty when it holds exactly one integer
// conversion (%d, %5d or %05d, width up to 2 digits) and no other % directive. The pattern is
// never handed to printf; SweepFileName fills it in itself.
std::string CheckSweepPattern(std::string_view pattern);

// The pattern with its conversion replaced by the sea level, padded to the width asked for.
std::string SweepFileName(std::string_view pattern, std::uint16_t seaLevel);

// Writes one picture of the landscape, at the sea level in force, to file; on failure names the
// file and the reason on err and returns false.
using PictureWriter = std::function<bool(const std::filesystem::path& file, std::ostream& err)>;

// Called after each picture of a sweep with the count done and the count in all.
using SweepProgress = std::function<void(std::size_t done, std::size_t total)>;

// One picture per sea level of the sweep, named by the pattern (already checked), the landscape
// unchanged between them. Stops at the first failure with ExitIoError; the pictures already
// written stay, each complete. SeaLevel is as before when it returns.
int RunSweep(const SeaSweep& sweep, std::string_view pattern, const PictureWriter& write,
             const SweepProgress& progress, std::ostream& err);

// The --info line "water P%": the X,Y ground area of the water pieces of the split facets over
// the area of all of them, at the sea level and depth of the picture.
void PrintWaterShare(std::ostream& out);

}  // namespace cli

#pragma once
// The sea-level sweep: one picture of the same landscape for each sea level FROM, FROM + STEP, ...
// up to TO, each named by filling the sea level into the -o pattern.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/failure.h"
#include "cli/options.h"

namespace cli {

// Whether a --sweep name pattern holds exactly one integer conversion (%d, %5d or %05d, width up
// to 2 digits) and no other % directive. A refused pattern fails as a usage error naming the
// pattern and what is wrong with it. The pattern is never handed to printf; SweepFileName fills
// it in itself.
bool CheckSweepPattern(std::string_view pattern, CliFailure& failure);

// A --sweep given with what it needs: -o, holding a good pattern.
bool CheckSweep(const CliOptions& options, CliFailure& failure);

// The (checked) pattern with its conversion replaced by the sea level, padded to the width asked
// for.
std::string SweepFileName(std::string_view pattern, std::uint16_t seaLevel);

// One picture of a sweep: its file and the sea level it shows.
struct SweepPicture {
    std::filesystem::path file;
    std::uint16_t seaLevel;
};

// The pictures of the sweep, FROM, FROM + STEP, ... up to TO, named by the (checked) pattern.
std::vector<SweepPicture> SweepPictures(const SeaSweep& sweep, std::string_view pattern);

// Every picture the run draws: those of a sweep, else the one of -o at the run's sea level, else
// none. The run draws them and the check of its outputs reads them from here alike.
std::vector<SweepPicture> PicturesOf(const CliOptions& options);

}  // namespace cli

#pragma once
// What the files varnello-cli writes say about how they were made: the program and its version,
// and the depth, seed, roughness and sea level that make the same landscape again, so that a file
// found later tells how to repeat it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// Where the landscape in memory came from.
struct LandscapeOrigin {
    std::optional<std::uint32_t> seed;  // the seed of a generated landscape; none for a loaded one
    std::uint16_t seaLevel;             // the sea level a generated landscape was shaped around
    std::optional<double> roughness = {};  // a generated landscape's, when it was not 1
};

// The writer of every file: "varnello-cli 3.0.0".
std::string Software();

// One line naming the program and its version, the depth and the sea level of the output and
// the seed of a generated landscape, with its roughness when that was not 1:
//   "Varnello 3.0.0 landscape: plys 7, seed 42, sea level 400"
//   "Varnello 3.0.0 landscape: plys 7, seed 42, roughness 2.5, sea level 400"
//   "Varnello 3.0.0 landscape from a file: plys 5, sea level 100"
// A generated landscape shown at another sea level than it was shaped around, as in a sweep,
// names both: "..., seed 42 at sea level 100, drawn at sea level 600".
std::string Describe(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel);

// What shapes an export beyond its landscape: the options that asked for it, each none or 0 when
// not given.
struct ExportShaping {
    std::uint8_t refine = 0;
    std::optional<std::uint16_t> heightmapSize;
    std::optional<double> zScale;
    std::optional<double> scaleTo;  // millimetres: the file's units
};

// Describe's line, then the units when they are millimetres and the shaping options given, as
// they were given:
//   "Varnello 3.0.0 landscape: plys 8, seed 42, sea level 100; units mm; refine 3, z-scale 2,
//    scale-to 120"
// The units come right after the landscape, so they fit in the 80 bytes of an STL header.
std::string DescribeExport(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel,
                           const ExportShaping& shaping);

// DescribeExport's line within so many bytes, for a header of a fixed size such as an STL's 80.
// A line that fits stays whole; a longer one drops whole words, never characters, as a number cut
// short would say another: first the word "landscape", then the version, then the shaping options
// from the last, then the landscape's facts from the last; the depth and the units stay:
//   "Varnello 3.0.0: plys 8, seed 4294967295, roughness 0.25, sea level 5000"
std::string DescribeExportWithin(std::size_t bytes, const LandscapeOrigin& origin,
                                 std::uint8_t plys, std::uint16_t seaLevel,
                                 const ExportShaping& shaping);

}  // namespace cli

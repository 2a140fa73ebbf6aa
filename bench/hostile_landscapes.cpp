// Writes the two hostile 8-ply landscape files that the benchmarks build in memory, so that whole
// runs of the command line can load them: whole-ground.vn, whose every facet covers the whole
// ground triangle (BM_GroundResample, BM_LandscapeStl), and slivers.vn, whose vertices lie on two
// lines across the map (BM_LandscapeStl).
//   hostile_landscapes DIRECTORY

#include <iostream>

#include "terrain/landscape_file.h"
#include "terrain/state.h"
#include "tests/support/landscapes.h"

namespace {

// Saves the landscape in the grid; false, with the file and the reason on standard error, when
// it cannot.
bool Save(const std::filesystem::path& file) {
    terrain::FileError error;
    if (terrain::SaveLandscape(file, &error)) return true;
    std::cerr << "Cannot write " << file.string() << ": " << error.reason << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hostile_landscapes DIRECTORY\n";
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    const terrain::TerrainStateGuard keep;

    test_support::PutFacetsOverTheWholeGround(8, test_support::GroundLimits);
    if (!Save(directory / "whole-ground.vn")) return 1;

    // The records are built in code and always decode; the check keeps a failure from saving
    // the landscape before them under the sliver file's name.
    if (!terrain::DecodeLandscape(
            test_support::LandscapeBytes(8, test_support::SliverLandscape(7)))) {
        std::cerr << "The sliver landscape does not decode\n";
        return 1;
    }
    return Save(directory / "slivers.vn") ? 0 : 1;
}

// The long steps of the exports tell how far they have come as they go, not only when they end,
// so that a bar over them never stands still through a long stage: each tells one total, its
// count of work done never goes back, and it ends at the total.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/geotiff.h"
#include "export/heightmap.h"
#include "export/obj.h"
#include "export/ply.h"
#include "export/refine.h"
#include "export/solid.h"
#include "export/stl.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "tests/export/stream_log.h"
#include "tests/support/landscapes.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using Told = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The returned callback holds a reference to the vector, so the vector must outlive every call
// made through it; each case keeps it as a local beside the call.
exporter::WorkProgress Into(Told& told) {
    return [&told](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); };
}

// A 5-ply landscape refined by 2 levels: 64 cells a side, with a coast.
constexpr std::uint8_t Levels = 2;

// What the steps work on: the refined lattice, its solid and its ground on 48 cells a side.
struct Made {
    // Only references are held, so the lattice, solid and heightmap must outlive this struct; the
    // test keeps all three as locals until its loop ends.
    const exporter::RefinedLattice& lattice;
    const exporter::Solid& solid;
    const exporter::Heightmap& ground;
};

// Runs one writer against a fresh log and hands back the progress that the log gathered. A writer
// that fails or writes nothing fails the test here, but its reports are still returned and
// checked.
template <typename Write>
Told Streamed(Write&& write) {
    export_test::StreamLog log;
    EXPECT_TRUE(write(log.Output()));
    EXPECT_FALSE(log.bytes.empty());
    return log.told;
}

TEST(ExportProgress, EveryLongStepTellsItsWorkAsItGoes) {
    struct Case {
        const char* name;
        // A plain function pointer, so the outer lambdas of the table capture nothing and reach
        // the shared objects only through the argument.
        Told (*run)(const Made& made);
        // A lower bound, not an exact count: the lattice has 16 * 4 = 64 cells a side and so 65
        // rows of points, while a heightmap of side 48 has 48 rows.
        std::size_t least;  // the reports it makes at the fewest
    };
    constexpr Case cases[] = {
        {"refinement, strip by strip of the landscape's 16",
         [](const Made&) {
             Told told;
             // The lattice is built only for its reports and dropped. It reads the landscape in
             // the global grid, so this must run after the test has generated one.
             exporter::RefinedLattice(Levels, 3, Into(told));
             return told;
         },
         16},
        {"the lattice's grays, row by row",
         [](const Made& made) {
             Told told;
             exporter::LatticeHeightmap(made.lattice, Into(told));
             return told;
         },
         65},
        {"the ground resampled, a row of the landscape's facets at a time",
         [](const Made& made) {
             Told told;
             exporter::GroundHeightmap(made.lattice, 48, Into(told));
             return told;
         },
         16},
        {"the square tile, row by row",
         [](const Made& made) {
             Told told;
             exporter::SquareHeightmap(made.lattice, 48, Into(told));
             return told;
         },
         48},
        {"the solid's plan: its vertices placed, then its facets walked",
         [](const Made& made) {
             Told told;
             // Two passes over the 64 rows of cells, hence 2 * 64 reports at the least.
             exporter::Solid::Over(made.lattice, {}, exporter::Counting::Triangles, Into(told));
             return told;
         },
         2 * 64},
        {"STL, block by block of the walk",
         [](const Made& made) {
             return Streamed([&](const exporter::StreamOutput& output) {
                 return exporter::WriteStl(made.solid, "d", output);
             });
         },
         64},
        {"OBJ, through its walk of the points and those of the faces",
         [](const Made& made) {
             return Streamed([&](const exporter::StreamOutput& output) {
                 return exporter::WriteObj(made.solid, "m.mtl", "d", output);
             });
         },
         3 * 64},
        {"PLY, its vertices and then its faces",
         [](const Made& made) {
             return Streamed([&](const exporter::StreamOutput& output) {
                 return exporter::WritePly(made.solid, "d", output);
             });
         },
         64},
        {"PGM, row by row",
         [](const Made& made) {
             return Streamed([&](const exporter::StreamOutput& output) {
                 return exporter::WritePgm(made.ground, output);
             });
         },
         48},
        {"R16, row by row",
         [](const Made& made) {
             return Streamed([&](const exporter::StreamOutput& output) {
                 return exporter::WriteR16(made.ground, output);
             });
         },
         48},
        {"GeoTIFF, row by row",
         [](const Made& made) {
             return Streamed([&](const exporter::StreamOutput& output) {
                 std::string why;
                 // The reason for a failure stays in this lambda; the test sees only the false
                 // result, through Streamed.
                 return exporter::WriteGeoTiff(made.ground, {"d", "s", {}}, output, why);
             });
         },
         48},
    };
    // Declared ahead of the changes to the global sea level and grid that follow.
    test_support::TerrainStateGuard guard;
    terrain::SeaLevel = 150;
    test_support::GenerateSeeded(5, 11);
    const exporter::RefinedLattice lattice(Levels, 3);
    const std::optional<exporter::Solid> solid =
        exporter::Solid::Over(lattice, {}, exporter::Counting::PartVertices);
    // Stops the test before the empty optional would be dereferenced below.
    ASSERT_TRUE(solid);
    const exporter::Heightmap ground = *exporter::GroundHeightmap(lattice, 48);
    const Made made{lattice, *solid, ground};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Told told = c.run(made);
        // As every least is above zero, this also ensures that front() and back() below have an
        // element to read.
        ASSERT_GE(told.size(), c.least);
        const std::uint64_t total = told.front().second;
        std::uint64_t done = 0;
        for (const auto& [d, t] : told) {
            EXPECT_EQ(t, total);
            // Equal counts in a row are allowed: 5, 5, 6 passes and 5, 4 does not.
            EXPECT_GE(d, done);
            done = d;
        }
        // With counts that never fall, ending at the total also means that no earlier report went
        // beyond it.
        EXPECT_EQ(told.back().first, total);
    }
}

}  // namespace

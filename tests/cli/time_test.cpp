// varnello-cli --time: after its work, one line per stage on standard error, "generate MS" or
// "load MS", then the exports' stages, then "pass MS", then "write MS" when a file was written,
// MS in milliseconds with three decimals.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

// The stage names of err's lines, in order; a line of any other form fails the test.
std::vector<std::string> Stages(const std::string& err) {
    // Built once, on the first call. regex_match needs the whole line to fit, so exactly three
    // decimals and nothing after them: "pass 12.345" fits and its first group is "pass", while
    // "pass 12.34" does not.
    static const std::regex line(
        "(generate|load|refine|mesh-plan|mesh-write|mesh-sync|heightmap-resample|heightmap-write|"
        "heightmap-sync|pass|write) [0-9]+\\.[0-9]{3}");
    std::vector<std::string> stages;
    std::istringstream lines(err);
    // Text without a line, as from a run without --time, gives an empty list; the newline that
    // ends the last line adds no further entry.
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value; the loop goes on to the remaining lines.
        EXPECT_TRUE(std::regex_match(text, match, line)) << "line: " << text;
        // A failed match leaves no groups, so the whole line goes in as its own stage and shows up
        // in the caller's comparison too.
        stages.push_back(match.size() > 1 ? match[1].str() : text);
    }
    return stages;
}

TEST(CliTime, WritesOneLinePerStageThatRan) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "DIR/" is replaced by the test's folder
        // In the order printed; empty when standard error must stay empty.
        std::vector<std::string> stages;
    };
    // The sweep 0:200:100 stands for the levels 0, 100 and 200, yet its stages are listed once,
    // like those of a single picture.
    const Case cases[] = {
        {"generated and drawn into a file",
         {"--plys", "4", "--seed", "1", "-o", "DIR/a.png", "--time"},
         {"generate", "pass", "write"}},
        {"loaded and traced to standard output",
         {"--load", "DIR/saved.vn", "--trace", "-", "--time"},
         {"load", "pass"}},
        {"a saved landscape is a file written",
         {"--plys", "3", "--seed", "1", "--save", "DIR/b.vn", "--time"},
         {"generate", "write"}},
        {"nothing drawn, nothing written",
         {"--plys", "3", "--seed", "1", "--info", "--time"},
         {"generate"}},
        {"a trace file and a picture: one pass line for both",
         {"--plys", "3", "--seed", "1", "--trace", "DIR/c.txt", "-o", "DIR/c.svg", "--time"},
         {"generate", "pass", "write"}},
        {"a sweep of three pictures: one pass line for all of them",
         {"--plys", "3", "--seed", "1", "--sweep", "0:200:100", "-o", "DIR/s-%04d.png", "--time"},
         {"generate", "pass", "write"}},
        {"a refined mesh: the refinement, then its plan, writing and sync",
         {"--plys", "3", "--seed", "1", "--refine", "1", "--export", "DIR/m.obj", "--time"},
         {"generate", "refine", "mesh-plan", "mesh-write", "mesh-sync"}},
        {"an unrefined heightmap: nothing to refine",
         {"--plys", "3", "--seed", "1", "--heightmap", "DIR/h.png", "--time"},
         {"generate", "heightmap-resample", "heightmap-write", "heightmap-sync"}},
        {"a mesh and a heightmap share one refinement, and a picture follows them",
         {"--load", "DIR/saved.vn", "--refine", "2", "--export", "DIR/m.ply", "--heightmap",
          "DIR/h.tif", "--heightmap-size", "20", "-o", "DIR/e.png", "--time"},
         {"load", "refine", "mesh-plan", "mesh-write", "mesh-sync", "heightmap-resample",
          "heightmap-write", "heightmap-sync", "pass", "write"}},
        {"exports to standard output: nothing to sync",
         {"--plys", "3", "--seed", "1", "--export", "-", "--format", "stl", "--time"},
         {"generate", "mesh-plan", "mesh-write"}},
        {"without --time nothing is timed", {"--plys", "3", "--seed", "1", "-o", "DIR/d.bmp"}, {}},
    };
    // RunCli works in this process and leaves its landscape and drawing state in force, so the
    // guards span the setup run and all the cases.
    test_support::TerrainStateGuard terrainGuard;
    test_support::RenderStateGuard renderGuard;
    const test_support::TempDir dir;
    std::ostringstream ignored;
    // The cases that use --load read this file, so it must exist before the loop, and a failure
    // here ends the test.
    ASSERT_EQ(cli::RunCli(std::vector<std::string>{"--plys", "2", "--seed", "1", "--save",
                                                   (dir / "saved.vn").string()},
                          ignored, ignored),
              0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            // Only a leading "DIR/" is replaced: "DIR/a.png" becomes a.png in the temporary
            // folder, while "-" and option names pass unchanged.
            if (a.starts_with("DIR/")) a = (dir / a.substr(4)).string();
        }
        // New streams for each case keep earlier timings out of the comparison, and a trace or
        // mesh sent to standard output stays apart from the lines parsed.
        std::ostringstream out, err;
        ASSERT_EQ(cli::RunCli(args, out, err), 0) << err.str();
        // Compares whole lists, so a missing, repeated, extra or misplaced stage fails.
        EXPECT_EQ(Stages(err.str()), c.stages);
    }
}

}  // namespace

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "cli/options.h"
#include "cli/run.h"
#include "render/settings.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/random.h"
#include "tests/support/cli_run.h"
#include "tests/support/landscapes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::TerrainStateGuard;

using Result = test_support::CliResult;
using test_support::RunCliWith;

constexpr const char* NothingToDo =
    "nothing to do: ask for --info, --save, --trace, -o, --export or --heightmap (see --help)";

TEST(Cli, WrongOptionsNameTheOptionAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--plys", "9"}, "option --plys: '9' is not a whole number from 1 to 8"},
        {{"--plys", "0"}, "option --plys: '0' is not a whole number from 1 to 8"},
        {{"--plys=7x"}, "option --plys: '7x' is not a whole number from 1 to 8"},
        {{"--seed", "4294967296"},
         "option --seed: '4294967296' is not a whole number from 0 to 4294967295"},
        {{"--seed", "-1"}, "option --seed: '-1' is not a whole number from 0 to 4294967295"},
        {{"--sea-level", "5001"},
         "option --sea-level: '5001' is not a whole number from 0 to 5000"},
        {{"--roughness", "4.01"}, "option --roughness: '4.01' is not a number from 0.25 to 4"},
        {{"--roughness", "0.2"}, "option --roughness: '0.2' is not a number from 0.25 to 4"},
        {{"--roughness", "crags"}, "option --roughness: 'crags' is not a number from 0.25 to 4"},
        // A file holds its heights; even the factor that changes nothing is refused with it.
        {{"--load", "hills.vn", "--roughness", "1"},
         "option --roughness needs a generated landscape: with --load the heights come from the "
         "file"},
        {{"--load"}, "option --load needs a value FILE"},
        {{"--info=yes"}, "option --info takes no value"},
        {{"--colour"}, "unknown option '--colour' (see --help)"},
        {{"landscape.vn"}, "unknown option 'landscape.vn' (see --help)"},
        // a file option given twice, which would leave the first file unwritten; under its short
        // and its long name too
        {{"--save", "a.vn", "--save", "b.vn"},
         "option --save is given twice ('a.vn', then 'b.vn'); it names one file"},
        {{"-o", "a.png", "--output=b.png"},
         "option --output is given twice ('a.png', then 'b.png'); it names one file"},
        // runs that would make a landscape and throw it away
        {{}, NothingToDo},
        {{"--mode", "rendered"}, NothingToDo},
        {{"--plys", "3", "--time"}, NothingToDo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Result r = RunCliWith(c.args);
        EXPECT_EQ(r.status, cli::ExitUsage);
        EXPECT_EQ(r.err, std::string("varnello-cli: ") + c.message + "\n");
        EXPECT_TRUE(r.out.empty());
    }
}

// The refusals above are the values just past each range; its ends themselves are taken, each
// into its own setting.
TEST(Cli, OptionsTakeTheEndsOfTheirRanges) {
    struct Case {
        std::vector<std::string> args;
        bool (*parsed)(const cli::CliOptions&);
    };
    const Case cases[] = {
        // the depth, as generation offers it
        {{"--plys", "1"}, [](const cli::CliOptions& o) { return o.plys == 1; }},
        {{"--plys=8"}, [](const cli::CliOptions& o) { return o.plys == 8; }},
        // every 32-bit seed, the top one filling the field exactly
        {{"--seed", "0"}, [](const cli::CliOptions& o) { return o.seed == 0u; }},
        {{"--seed", "4294967295"}, [](const cli::CliOptions& o) { return o.seed == 4294967295u; }},
        {{"--sea-level", "0"}, [](const cli::CliOptions& o) { return o.seaLevel == 0; }},
        {{"--sea-level", "5000"}, [](const cli::CliOptions& o) { return o.seaLevel == 5000; }},
        {{"--roughness", "0.25"}, [](const cli::CliOptions& o) { return o.roughness == 0.25; }},
        {{"--roughness=4"}, [](const cli::CliOptions& o) { return o.roughness == 4.0; }},
        // a fraction at the bottom of a real range, a whole number at its top
        {{"--z-scale", "0.1", "--export", "m.stl"},
         [](const cli::CliOptions& o) { return o.zScale == 0.1; }},
        {{"--scale-to", "10000", "--export", "m.stl"},
         [](const cli::CliOptions& o) { return o.scaleTo == 10000.0; }},
        {{"--base-depth", "30000", "--export", "m.stl"},
         [](const cli::CliOptions& o) { return o.baseDepth == 30000; }},
        // the two sides of a size go to their own fields
        {{"--size", "1x32767"},
         [](const cli::CliOptions& o) { return o.width == 1 && o.height == 32767; }},
        // a sweep of one sea level, with the longest step there is
        {{"--sweep", "5000:5000:5000", "-o", "f%d.png"},
         [](const cli::CliOptions& o) {
             return o.sweep && o.sweep->from == 5000 && o.sweep->to == 5000 &&
                    o.sweep->step == 5000;
         }},
        // the last of a list of names
        {{"--mode", "rendered"},
         [](const cli::CliOptions& o) { return o.mode == render::RenderedMode; }},
        {{"--format", "r16", "--heightmap", "-"},
         [](const cli::CliOptions& o) { return o.format == cli::FileFormat::R16; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const cli::Result<cli::CliOptions> options = cli::ParseOptions(c.args);
        ASSERT_TRUE(options) << options.failure().reason;
        EXPECT_TRUE(c.parsed(*options));
    }
}

TEST(Cli, HelpListsEveryOption) {
    const Result r = RunCliWith({"--help"});
    EXPECT_EQ(r.status, cli::ExitOk);
    // The names come from the program's own list, so an option added there without a help text
    // fails here with its name.
    for (std::string_view name : cli::OptionNames()) {
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    }
}

TEST(Cli, HelpFitsEightyColumns) {
    const std::string help = RunCliWith({"--help"}).out;
    std::istringstream lines(help);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_LE(line.size(), 80u) << line;
        // A help text that runs on continues in its column, below the first line's.
        if (line.starts_with("        ")) {
            EXPECT_EQ(line.find_first_not_of(' '), 29u) << line;
        }
    }
    EXPECT_GT(count, cli::OptionNames().size());
}

TEST(Cli, VersionNamesTheLicence) {
    const Result r = RunCliWith({"--version"});
    EXPECT_EQ(r.status, cli::ExitOk);
    EXPECT_TRUE(r.out.starts_with("varnello-cli 3.0.0\nCopyright 2026 the Varnello developers.\n"))
        << r.out;
    EXPECT_NE(r.out.find("free software under the MIT licence"), std::string::npos) << r.out;
}

TEST(Cli, DoubleDashEndsTheOptions) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"at the end, after options",
         {"--plys", "2", "--seed", "3", "--info", "--"},
         cli::ExitOk,
         ""},
        // nothing asked for before it either
        {"alone", {"--"}, cli::ExitUsage, "varnello-cli: " + std::string(NothingToDo) + "\n"},
        // The program takes no file names or other arguments of its own.
        {"an option after it",
         {"--", "--info"},
         cli::ExitUsage,
         "varnello-cli: unexpected argument '--info' after -- (varnello-cli takes options only; "
         "see --help)\n"},
        // As a value it is only a value: here the name of a landscape file.
        {"a value",
         {"--load", "--", "--info"},
         cli::ExitIoError,
         "varnello-cli: cannot load --: cannot open: No such file or directory\n"},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunCliWith(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_TRUE(RunCliWith(cases[0].args).out.starts_with("plys 2\nvertices 6\n"));
}

// A loaded landscape has no seed to use; the run says so and does what it would without one.
TEST(Cli, SeedWithALoadedLandscapeIsIgnoredAloud) {
    TerrainStateGuard guard;
    TempDir dir;
    const std::string file = (dir / "hills.vn").string();
    ASSERT_EQ(RunCliWith({"--plys", "3", "--seed", "1", "--save", file}).status, cli::ExitOk);
    const Result plain = RunCliWith({"--load", file, "--info"});
    // Same file, with a seed added. The warning goes to the error text and the status stays
    // ExitOk, so the output can be compared with the plain run's and must show no trace of seed
    // 99.
    const Result seeded = RunCliWith({"--load", file, "--seed", "99", "--info"});
    EXPECT_EQ(seeded.status, cli::ExitOk);
    EXPECT_EQ(seeded.err,
              "varnello-cli: --seed is ignored: the landscape comes from " + file + "\n");
    EXPECT_EQ(seeded.out, plain.out);
    EXPECT_EQ(plain.err, "");
}

// The command line makes exactly the landscape that seeding and one generation make.
TEST(Cli, GeneratesTheSeedsLandscape) {
    TerrainStateGuard guard;
    TempDir dir;
    // The smallest grid, a middle one and the deepest that --plys accepts.
    for (const char* plys : {"1", "4", "8"}) {
        SCOPED_TRACE(plys);
        // The seed is above 2147483647, so it would not survive being read as a signed 32-bit
        // number.
        ASSERT_EQ(RunCliWith({"--plys", plys, "--seed", "4000000000", "--sea-level", "250",
                              "--save", (dir / "cli.vn").string()})
                      .status,
                  cli::ExitOk);
        // The direct path has no option parser, so the sea level is set by hand, and before
        // generating, because it takes part in shaping the landscape.
        terrain::SeaLevel = 250;
        test_support::GenerateSeeded(static_cast<std::uint8_t>(std::stoi(plys)), 4000000000u);
        ASSERT_TRUE(terrain::SaveLandscape(dir / "direct.vn"));
        EXPECT_EQ(ReadBytes(dir / "cli.vn"), ReadBytes(dir / "direct.vn"));
    }
}

// A roughness of 1 is the displacement as it always is: every file it writes is the same, byte
// for byte, as without the option, the descriptions inside them included.
TEST(Cli, RoughnessOneChangesNoByte) {
    TerrainStateGuard guard;
    TempDir dir;
    const auto run = [&](const std::string& name, std::vector<std::string> roughness) {
        const fs::path folder = dir / name;
        fs::create_directory(folder);
        std::vector<std::string> args = {"--plys",
                                         "5",
                                         "--seed",
                                         "77",
                                         "--sea-level",
                                         "300",
                                         "--size",
                                         "160x120",
                                         "--mode",
                                         "rendered",
                                         "--info",
                                         "--save",
                                         (folder / "l.vn").string(),
                                         "--export",
                                         (folder / "m.stl").string(),
                                         "--heightmap",
                                         (folder / "h.png").string(),
                                         "--trace",
                                         (folder / "t.txt").string(),
                                         "-o",
                                         (folder / "p.png").string()};
        args.insert(args.end(), roughness.begin(), roughness.end());
        const Result r = RunCliWith(args);
        EXPECT_EQ(r.status, cli::ExitOk) << r.err;
        return r.out;
    };
    const std::string plain = run("plain", {});
    for (const char* one : {"1", "1.0"}) {
        SCOPED_TRACE(one);
        EXPECT_EQ(run(one, {"--roughness", one}), plain);
        for (const char* file : {"l.vn", "m.stl", "h.png", "h.json", "t.txt", "p.png"}) {
            SCOPED_TRACE(file);
            EXPECT_EQ(ReadBytes(dir / one / file), ReadBytes(dir / "plain" / file));
        }
    }
}

// A landscape file holds no roughness, so refinement must not depend on it: a rough landscape
// refines the same whether generated or loaded from its file.
TEST(Cli, ARoughLandscapeRefinesAsItsFileDoes) {
    TerrainStateGuard guard;
    TempDir dir;
    const std::string saved = (dir / "rough.vn").string();
    ASSERT_EQ(RunCliWith({"--plys", "4", "--seed", "3", "--roughness", "3", "--save", saved,
                          "--refine", "2", "--heightmap", (dir / "generated.r16").string()})
                  .status,
              cli::ExitOk);
    ASSERT_EQ(
        RunCliWith({"--load", saved, "--refine", "2", "--heightmap", (dir / "loaded.r16").string()})
            .status,
        cli::ExitOk);
    EXPECT_EQ(ReadBytes(dir / "generated.r16"), ReadBytes(dir / "loaded.r16"));
}

TEST(Cli, InfoReportsTheLandscape) {
    TerrainStateGuard guard;
    const Result r = RunCliWith({"--plys", "2", "--seed", "3", "--info"});
    ASSERT_EQ(r.status, cli::ExitOk);
    // Starting at the opposite ends of the 16-bit range lets the first vertex replace both values.
    std::int16_t lowest = 32767, highest = -32768;
    // The run has left its landscape in VertexGrid; 2 plys fill six vertices.
    for (std::size_t i = 0; i < 6; ++i) {
        lowest = std::min(lowest, terrain::VertexGrid[i].Z);
        highest = std::max(highest, terrain::VertexGrid[i].Z);
    }
    const std::string facts = "plys 2\nvertices 6\nlowest " + std::to_string(lowest) +
                              "\nhighest " + std::to_string(highest) + "\nseed 3\n";
    EXPECT_EQ(r.out.substr(0, facts.size()), facts);
    // Then the share under water, whose values the export tests work out.
    EXPECT_TRUE(r.out.substr(facts.size()).starts_with("water ")) << r.out;
}

TEST(Cli, LoadsWhatItSaved) {
    TerrainStateGuard guard;
    TempDir dir;
    const std::string file = (dir / "saved.vn").string();
    ASSERT_EQ(RunCliWith({"--plys", "3", "--seed", "1", "--save", file}).status, cli::ExitOk);
    const Result r = RunCliWith({"--load", file, "--info"});
    EXPECT_EQ(r.status, cli::ExitOk);
    // 19 is the length of the expected text: 7 characters for the first line and 12 for the
    // second, newlines included.
    EXPECT_EQ(r.out.substr(0, 19), "plys 3\nvertices 15\n");
    // The report of a loaded landscape has no seed line, even though the landscape was made from
    // seed 1.
    EXPECT_EQ(r.out.find("seed"), std::string::npos);
}

TEST(Cli, FileFailuresNameTheFileAndExitOne) {
    TerrainStateGuard guard;
    TempDir dir;
    const std::string missing = (dir / "missing.vn").string();
    Result r = RunCliWith({"--load", missing, "--info"});
    EXPECT_EQ(r.status, cli::ExitIoError);
    EXPECT_EQ(r.err, "varnello-cli: cannot load " + missing +
                         ": cannot open: No such file or directory\n");

    const std::string unwritable = (dir / "none" / "x.vn").string();
    r = RunCliWith({"--plys", "2", "--seed", "1", "--save", unwritable});
    EXPECT_EQ(r.status, cli::ExitIoError);
    EXPECT_EQ(r.err, "varnello-cli: cannot save " + unwritable +
                         ": cannot create: No such file or directory\n");
}

// While alive, the process reads its standard input from the file.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string& file) : saved_(::dup(STDIN_FILENO)) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;
    ~StandardInputFrom() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

// "-" is standard output for --save and standard input for --load, as for every file option.
TEST(Cli, MinusSavesToStandardOutputAndLoadsFromStandardInput) {
    TerrainStateGuard guard;
    TempDir dir;
    const std::string file = (dir / "hills.vn").string();
    const std::vector<std::string> generate = {"--plys", "3", "--seed", "1"};
    std::vector<std::string> toFile = generate, toOutput = generate;
    toFile.insert(toFile.end(), {"--save", file});
    toOutput.insert(toOutput.end(), {"--save", "-"});
    ASSERT_EQ(RunCliWith(toFile).status, cli::ExitOk);
    const Result saved = RunCliWith(toOutput);
    ASSERT_EQ(saved.status, cli::ExitOk) << saved.err;
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    EXPECT_EQ(saved.out, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(dir.Entries().size(), 1u);

    const Result fromFile = RunCliWith({"--load", file, "--info"});
    Result fromInput;
    {
        const StandardInputFrom input(file);
        fromInput = RunCliWith({"--load", "-", "--info"});
    }
    EXPECT_EQ(fromInput.status, cli::ExitOk) << fromInput.err;
    EXPECT_EQ(fromInput.out, fromFile.out);
    const StandardInputFrom nothing("/dev/null");
    const Result empty = RunCliWith({"--load", "-", "--info"});
    EXPECT_EQ(empty.status, cli::ExitIoError);
    EXPECT_EQ(empty.err,
              "varnello-cli: cannot load standard input: not a landscape file: the file is "
              "empty\n");
}

}  // namespace

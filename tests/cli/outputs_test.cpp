// What varnello-cli settles about its outputs before it draws or writes anything, and standard
// output as one of them. Run in-process; what needs a real process is in tests/robust.

#include <unistd.h>

#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/formats.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/output_check.h"
#include "tests/support/cli_run.h"
#include "tests/support/qt_assumptions.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::RunCliWith;
using test_support::TempDir;
using test_support::TerrainStateGuard;

// The arguments with "@name" for a file in the folder.
std::vector<std::string> InFolder(const fs::path& folder, std::vector<std::string> args) {
    for (std::string& arg : args) {
        if (arg.starts_with('@')) arg = (folder / arg.substr(1)).string();
    }
    return args;
}

// The message with each "@" standing for the folder, as "@a.png" for a file in it.
std::string MessageInFolder(const fs::path& folder, std::string message) {
    for (std::size_t at; (at = message.find('@')) != std::string::npos;) {
        message.replace(at, 1, folder.string() + "/");
    }
    return message;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::ranges::sort(names);
    return names;
}

TEST(CliOutputs, TwoOutputsThatNameOneFileExitTwoAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // with @ for the folder
    };
    const Case cases[] = {
        {{"--export", "@a.obj", "--trace", "@a.mtl"},
         "options --trace and --export both write @a.mtl"},  // the .mtl beside the .obj
        {{"--heightmap", "@b.png", "--save", "@b.json"},
         "options --save and --heightmap both write @b.json"},  // the sidecar
        {{"--heightmap", "@c.png", "-o", "@c.png"}, "options -o and --heightmap both write @c.png"},
        {{"-o", "@d.png", "--save", "@./d.png"},
         "options --save and -o write one file: @./d.png and @d.png"},  // two spellings
        {{"-o", "@link.png", "--heightmap", "@e.png"},
         "options -o and --heightmap write one file: @link.png and @e.png"},  // a link to e.png
        {{"--save", "@sub/f.vn", "--trace", "@alias/f.vn"},
         "options --save and --trace write one file: @sub/f.vn and @alias/f.vn"},  // a linked
                                                                                   // folder
        {{"--save", "@g.vn", "--trace", "@hard.vn"},
         "options --save and --trace write one file: @g.vn and @hard.vn"},  // a hard link
        {{"--save", "@new.vn", "--trace", "@dangling.vn"},
         "options --save and --trace write one file: @new.vn and @dangling.vn"},  // a dangling
                                                                                  // link to it
        {{"--sweep", "0:10:5", "-o", "@f-%d.bmp", "--save", "@f-5.bmp"},
         "options --save and -o both write @f-5.bmp"},  // one picture of the sweep
        {{"--trace", "-", "-o", "-", "--format", "png"},
         "options --trace and -o both write standard output"},
        {{"--info", "--export", "-", "--format", "stl"},
         "options --info and --export both write standard output"},  // the report
        {{"--export", "@a.mtl", "--format", "obj"},
         "option --export would write @a.mtl twice"},  // the mesh is its own materials
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TerrainStateGuard guard;
        TempDir dir;
        test_support::WriteBytes(dir / "e.png", {1});
        test_support::WriteBytes(dir / "g.vn", {2});
        fs::create_symlink(dir / "e.png", dir / "link.png");
        fs::create_hard_link(dir / "g.vn", dir / "hard.vn");
        fs::create_symlink("new.vn", dir / "dangling.vn");
        fs::create_directory(dir / "sub");
        fs::create_directory_symlink(dir / "sub", dir / "alias");
        const std::vector<std::string> before = Sorted(dir.Entries());
        const test_support::CliResult r = RunCliWith(InFolder(dir.path(), c.args));
        EXPECT_EQ(r.status, cli::ExitUsage);
        EXPECT_EQ(r.err, "varnello-cli: " + MessageInFolder(dir.path(), c.message) + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Sorted(dir.Entries()), before);
        EXPECT_TRUE(fs::is_empty(dir / "sub"));
    }
}

// An output may not reach the landscape file the run loads, however it names it; the file stays
// as it was, byte for byte.
TEST(CliOutputs, AnOutputThatReachesTheLoadedFileExitsTwoAndLeavesItWhole) {
    struct Case {
        std::vector<std::string> args;  // after --load @land.vn, unless they load another
        const char* message;            // with @ for the folder
    };
    const Case cases[] = {
        {{"-o", "@land.vn", "--format", "png"},
         "option -o would write into the file --load reads: @land.vn"},
        {{"--export", "@land.vn", "--format", "stl"},
         "option --export would write into the file --load reads: @land.vn"},
        {{"--heightmap", "@land.vn", "--format", "png"},
         "option --heightmap would write into the file --load reads: @land.vn"},
        {{"--trace", "@land.vn"},
         "option --trace would write into the file --load reads: @land.vn"},
        {{"--save", "@land.vn"}, "option --save would write into the file --load reads: @land.vn"},
        // another spelling, a symbolic link and a second hard link
        {{"--save", "@./land.vn"},
         "option --save would write into the file --load reads: @./land.vn is @land.vn"},
        {{"-o", "@link.vn", "--format", "bmp"},
         "option -o would write into the file --load reads: @link.vn is @land.vn"},
        {{"--trace", "@hard.vn"},
         "option --trace would write into the file --load reads: @hard.vn is @land.vn"},
        // the sidecar beside a heightmap
        {{"--load", "@land.json", "--heightmap", "@land.png"},
         "option --heightmap would write into the file --load reads: @land.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TerrainStateGuard guard;
        TempDir dir;
        ASSERT_EQ(
            RunCliWith({"--plys", "2", "--seed", "1", "--save", (dir / "land.vn").string()}).status,
            cli::ExitOk);
        fs::copy_file(dir / "land.vn", dir / "land.json");
        fs::create_symlink(dir / "land.vn", dir / "link.vn");
        fs::create_hard_link(dir / "land.vn", dir / "hard.vn");
        const std::vector<std::uint8_t> landscape = ReadBytes(dir / "land.vn");
        const std::vector<std::string> before = Sorted(dir.Entries());
        std::vector<std::string> args = {"--load", "@land.vn"};
        if (c.args.front() == "--load") args.clear();
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test_support::CliResult r = RunCliWith(InFolder(dir.path(), args));
        EXPECT_EQ(r.status, cli::ExitUsage);
        EXPECT_EQ(r.err, "varnello-cli: " + MessageInFolder(dir.path(), c.message) + "\n");
        EXPECT_EQ(ReadBytes(dir / "land.vn"), landscape);
        EXPECT_EQ(ReadBytes(dir / "land.json"), landscape);
        EXPECT_EQ(Sorted(dir.Entries()), before);
    }
}

// Every output may go to /dev/null, which keeps nothing another output could spoil.
TEST(CliOutputs, OutputsMayShareADeviceThatKeepsNothing) {
    TerrainStateGuard guard;
    const test_support::CliResult r =
        RunCliWith({"--plys", "2", "--seed", "1", "--save", "/dev/null", "--trace", "/dev/null",
                    "--export", "/dev/null", "--format", "stl"});
    EXPECT_EQ(r.status, cli::ExitOk) << r.err;
}

// Only what a run really writes counts: a GeoTIFF has no sidecar, and an STL no material library,
// so files of those names are free for other outputs.
TEST(CliOutputs, NamesBesideAnOutputWithoutCompanionsAreFree) {
    struct Case {
        std::vector<std::string> args;
        const char* written;  // the file that the second option writes
    };
    const Case cases[] = {
        {{"--heightmap", "@m.tif", "--heightmap-size", "4", "--save", "@m.json"}, "m.json"},
        {{"--export", "@s.stl", "--trace", "@s.mtl"}, "s.mtl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        TerrainStateGuard guard;
        TempDir dir;
        std::vector<std::string> args = {"--plys", "2", "--seed", "1"};
        for (const std::string& arg : InFolder(dir.path(), c.args)) args.push_back(arg);
        const test_support::CliResult r = RunCliWith(args);
        EXPECT_EQ(r.status, cli::ExitOk) << r.err;
        EXPECT_TRUE(fs::exists(dir / c.written));
    }
}

// A BMP is held to the most Qt writes (the Qt assumptions "BMP layout" and "BMP size limit",
// which the next test holds to the installed Qt); PNG, and the image in memory, take every size
// the options allow.
TEST(CliOutputs, ABitmapTooBigForItsFormatIsRefusedBeforeAnythingIsDrawn) {
    struct Case {
        const char* size;
        std::vector<std::string> output;
        bool fits;
    };
    const Case cases[] = {
        {"32767x21845", {"-o", "p.bmp"}, true},   // 2147450934 bytes: the tallest at full width
        {"32767x21846", {"-o", "p.bmp"}, false},  // 2147549238 bytes
        {"24787x28878", {"-o", "p.bmp"}, true},   // 2147483646 bytes, the limit less one
        {"24787x28879", {"-o", "p.bmp"}, false},  // 2147558010 bytes
        {"21847x32764", {"-o", "p.BMP"}, false},  // rows 65544 bytes: 54 over the limit
        {"32767x32767", {"-o", "p.png"}, true},   // 4 GiB in memory, written whole
        {"32767x32767", {"-o", "p.svg"}, true},   // no pixels at all
        {"32767x32767", {"--sweep", "0:9:3", "-o", "f%d.bmp"}, false},  // each picture of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.output.back());
        std::vector<std::string> args = {"--size", c.size};
        args.insert(args.end(), c.output.begin(), c.output.end());
        const cli::Result<cli::CliOptions> options = cli::ParseOptions(args);
        ASSERT_TRUE(options) << options.failure().reason;
        cli::CliFailure failure;
        EXPECT_EQ(cli::CheckOutputs(*options, failure), c.fits);
        if (!c.fits) {
            EXPECT_EQ(failure.exitCode, cli::ExitUsage);
            EXPECT_TRUE(failure.reason.starts_with("option --size: a .bmp picture of " +
                                                   std::string(c.size) + " pixels takes "))
                << failure.reason;
            EXPECT_TRUE(failure.reason.ends_with(", over the 2147483647 a BMP file can hold"));
        }
    }
    TerrainStateGuard guard;
    const test_support::CliResult r = RunCliWith({"--size", "32767x21846", "-o", "b.bmp"});
    EXPECT_EQ(r.status, cli::ExitUsage);
    EXPECT_EQ(r.err,
              "varnello-cli: option --size: a .bmp picture of 32767x21846 pixels takes 2147549238 "
              "bytes, over the 2147483647 a BMP file can hold\n");
    EXPECT_FALSE(fs::exists("b.bmp"));
}

// Counts what is written to it and keeps nothing.
class CountingDevice final : public QIODevice {
public:
    CountingDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    qint64 written() const { return written_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        written_ += size;
        return size;
    }

private:
    qint64 written_ = 0;
};

// A black picture as the command line makes it, in zeroed memory that the system hands out only
// as it is read, so that the largest pictures cost their addresses rather than gigabytes.
QImage ZeroedPicture(int width, int height) {
    const auto bytesPerLine = static_cast<qsizetype>(width) * 4;
    void* pixels = std::calloc(static_cast<std::size_t>(bytesPerLine * height), 1);
    if (!pixels) return {};
    return QImage(
        static_cast<uchar*>(pixels), width, height, bytesPerLine, QImage::Format_RGB32,
        [](void* kept) { std::free(kept); }, pixels);
}

TEST(CliOutputs, QtsBmpWriterWritesTheBytesCountedAndRefusesWhatIsRefused) {
    struct Case {
        std::int16_t width, height;
    };
    constexpr Case cases[] = {
        {1, 2},          // each row 3 bytes, padded to 4
        {2, 3},          // 6 padded to 8
        {3, 1},          // 9 padded to 12
        {4, 2},          // 12, no padding
        {5, 1},          // 15 padded to 16
        {24787, 28878},  // 2147483646 bytes: the largest file of a picture within the limit
        {23066, 31033},  // 2147483654 bytes: the smallest over it, though its rows alone fit
    };
    SCOPED_TRACE(test_support::QtAssumptionTrace(
        {test_support::QtAssumption::BmpLayout, test_support::QtAssumption::BmpSizeLimit}));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QImage picture = ZeroedPicture(c.width, c.height);
        ASSERT_FALSE(picture.isNull());
        CountingDevice device;
        const std::int64_t counted = cli::BmpFileSize({c.width, c.height});
        EXPECT_EQ(picture.save(&device, "BMP"), counted <= cli::MaxBmpFileSize);
        if (counted <= cli::MaxBmpFileSize) {
            EXPECT_EQ(device.written(), counted);
        }
    }
}

// The formats the outputs settle on, "-o png --export stl", from the parsed options.
std::string Settled(const cli::CliOptions& options) {
    std::string settled;
    const auto add = [&](bool given, const char* option, cli::FileFormat format) {
        if (!given) return;
        if (!settled.empty()) settled += ' ';
        settled.append(option).append(" ").append(cli::NameOf(format));
    };
    add(options.output.has_value(), "-o", options.outputFormat);
    add(options.exportFile.has_value(), "--export", options.exportFormat);
    add(options.heightmap.has_value(), "--heightmap", options.heightmapFormat);
    return settled;
}

TEST(CliOutputs, FormatNamesTheFormatWhereNoExtensionCan) {
    struct Case {
        std::vector<std::string> args;
        const char* settled;  // the formats, or what the refusal says
        bool refused;
    };
    const Case cases[] = {
        // standard output, a name without an extension, and for each kind of output
        {{"-o", "-", "--format", "svg"}, "-o svg", false},
        {{"-o", "picture", "--format", "pdf"}, "-o pdf", false},
        {{"--export", "-", "--format", "ply"}, "--export ply", false},
        {{"--heightmap", "-", "--format", "pgm"}, "--heightmap pgm", false},
        // a --format that agrees with the extension, in another case
        {{"-o", "x.PNG", "--format", "png"}, "-o png", false},
        // for the one output whose name gives none, beside one whose name gives its own
        {{"-o", "-", "--export", "m.stl", "--format", "png"}, "-o png --export stl", false},
        // an .obj to a file, with mesh.mtl beside it
        {{"--export", "mesh", "--format", "obj"}, "--export obj", false},
        // the extensions alone
        {{"-o", "p.svg", "--heightmap", "h.pgm"}, "-o svg --heightmap pgm", false},
        // a name --format does not know
        {{"--format", "jpg"},
         "option --format: 'jpg' is not bmp, png, svg, pdf, stl, obj, ply, glb, pgm, r16 or tif",
         true},
        // no output to name the format of
        {{"--format", "png"}, "option --format needs -o, --export or --heightmap", true},
        // names that give no format, without --format
        {{"-o", "-"},
         "option --output: '-' is not a file name ending in .bmp, .png, .svg or .pdf, or any "
         "name with --format",
         true},
        {{"--export", "hills"},
         "option --export: 'hills' is not a file name ending in .stl, .obj, .ply or .glb, or any "
         "name "
         "with --format",
         true},
        // an extension that decides otherwise
        {{"-o", "x.png", "--format", "bmp"},
         "option --format: bmp differs from the format that 'x.png' names",
         true},
        // a --format that would describe nothing at all
        {{"-o", "x.svg", "--format", "stl"}, "option --format: no output here writes stl", true},
        // a format the output cannot take
        {{"-o", "-", "--format", "stl"},
         "option --format: --output cannot write stl, only bmp, png, svg or pdf",
         true},
        // an .obj to standard output, which then names no material library
        {{"--export", "-", "--format", "obj"}, "--export obj", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settled);
        const cli::Result<cli::CliOptions> options = cli::ParseOptions(c.args);
        EXPECT_EQ(static_cast<bool>(options), !c.refused);
        if (options) {
            EXPECT_EQ(Settled(*options), c.settled);
        } else {
            EXPECT_EQ(options.failure().reason, c.settled);
            EXPECT_EQ(options.failure().exitCode, cli::ExitUsage);
        }
    }
}

TEST(CliOutputs, StandardOutputGetsTheBytesAFileWould) {
    struct Case {
        const char* option;
        const char* file;
        const char* format;
    };
    constexpr Case cases[] = {
        {"-o", "p.bmp", "bmp"},           // a picture's pixels, header first
        {"-o", "p.png", "png"},           // compressed by a library that writes in pieces
        {"-o", "p.svg", "svg"},           // text from Qt's generator
        {"--export", "m.stl", "stl"},     // a binary mesh
        {"--export", "m.ply", "ply"},     // its header, then binary vertices
        {"--heightmap", "h.pgm", "pgm"},  // sixteen-bit grays, without the .json
        {"--heightmap", "h.png", "png"},  // the same as a PNG
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TerrainStateGuard guard;
        TempDir dir;
        const std::vector<std::string> common = {"--plys", "4", "--seed", "9", "--size", "64x48"};
        std::vector<std::string> toFile = common;
        toFile.insert(toFile.end(), {c.option, (dir / c.file).string()});
        ASSERT_EQ(RunCliWith(toFile).status, cli::ExitOk);
        const std::vector<std::string> written = Sorted(dir.Entries());
        std::vector<std::string> toOutput = common;
        toOutput.insert(toOutput.end(), {c.option, "-", "--format", c.format});
        const test_support::CliResult r = RunCliWith(toOutput);
        ASSERT_EQ(r.status, cli::ExitOk) << r.err;
        const std::vector<std::uint8_t> bytes = ReadBytes(dir / c.file);
        EXPECT_EQ(r.out, std::string(bytes.begin(), bytes.end()));
        // A heightmap on standard output goes without its sidecar, here or anywhere.
        EXPECT_EQ(Sorted(dir.Entries()), written);
        EXPECT_FALSE(fs::exists("-"));
        EXPECT_FALSE(fs::exists(".json"));
    }
}

// An .obj without a file beside it for its materials names none; the rest is the file's.
TEST(CliOutputs, AnObjOnStandardOutputNamesNoMaterialLibrary) {
    TerrainStateGuard guard;
    TempDir dir;
    const std::vector<std::string> common = {"--plys", "3", "--seed", "9"};
    std::vector<std::string> toFile = common, toOutput = common;
    toFile.insert(toFile.end(), {"--export", (dir / "m.obj").string()});
    toOutput.insert(toOutput.end(), {"--export", "-", "--format", "obj"});
    ASSERT_EQ(RunCliWith(toFile).status, cli::ExitOk);
    const test_support::CliResult r = RunCliWith(toOutput);
    ASSERT_EQ(r.status, cli::ExitOk) << r.err;
    const std::vector<std::uint8_t> bytes = ReadBytes(dir / "m.obj");
    std::string file(bytes.begin(), bytes.end());
    const std::string library = "mtllib m.mtl\n";
    ASSERT_NE(file.find(library), std::string::npos);
    file.erase(file.find(library), library.size());
    EXPECT_EQ(r.out, file);
    EXPECT_FALSE(fs::exists(".mtl"));
}

}  // namespace

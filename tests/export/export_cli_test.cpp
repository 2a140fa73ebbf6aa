/*
 * Runs the command-line program through RunCliWith with the arguments a user would type, then
 * checks its exit status, its exact error text and the bytes of the files it wrote. The expected
 * bytes come from calling the exporter library on the same landscape, from a second run in another
 * format, or from outside tools, whose tests are skipped where the tool is not installed. The
 * landscape and terrain::SeaLevel are globals that a run leaves behind, so a reference such as
 * Solid::Over has to be built while they still hold the landscape the run exported. Tests that
 * generate or load terrain therefore hold a TerrainStateGuard, and those that write files put them
 * in a TempDir. The last part covers the sweep, which draws one picture per sea level under names
 * made from a pattern.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <bit>
#include <sstream>

#include "cli/run.h"
#include "cli/sweep.h"
#include "export/geotiff.h"
#include "export/gltf.h"
#include "export/heightmap.h"
#include "export/mesh.h"
#include "export/solid.h"
#include "release/release.h"
#include "terrain/landscape_file.h"
#include "terrain/settings.h"
#include "tests/export/geotiff_reader.h"
#include "tests/export/glb_reader.h"
#include "tests/export/hand_grid.h"
#include "tests/export/solid_checks.h"
#include "tests/support/child_process.h"
#include "tests/support/cli_run.h"
#include "tests/support/landscapes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::TerrainStateGuard;

using Result = test_support::CliResult;
using test_support::RunCliWith;

// Built from an iterator range rather than a C string, so zero bytes inside binary files survive
// and the text has exactly as many characters as the file has bytes.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The number written right after the first marker in the text.
double NumberAfter(const std::string& text, const std::string& marker) {
    // The search takes the first match, so a marker has to be specific enough not to turn up
    // earlier in the text.
    const std::size_t at = text.find(marker);
    // This check does not end the function, which goes on to return 0 for a missing marker. The
    // test then fails here with the marker's name instead of throwing out of substr.
    EXPECT_NE(at, std::string::npos) << marker;
    // stod skips leading spaces and stops at the first character that cannot belong to a number,
    // so a comma, a newline or further text after the value does no harm. Text that is no number
    // at all makes it throw.
    return at == std::string::npos ? 0 : std::stod(text.substr(at + marker.size()));
}

// A number of a sidecar.
double JsonValue(const std::string& json, const std::string& key) {
    // The closing quote belongs to the marker: looking up cell_size cannot land on cell_size_mm.
    // The marker also fixes the sidecar's layout of one space after the colon.
    return NumberAfter(json, "\"" + key + "\": ");
}

// A case belongs here if it fails while the options are being checked. There is no
// TerrainStateGuard and no TempDir, so a run that got further could change the terrain globals or
// write x.stl into the working folder.
TEST(ExportCli, WrongOptionsNameTheOptionAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Numbers stand just outside their ranges, such as 0 and 30001 for 1 to 30000. Several cases
    // also fix which complaint wins: --base-depth 0 comes without the --export it needs, and the
    // message is about its value, so values are checked before what an option depends on. Likewise
    // --heightmap-fill sea with --heightmap-size 64 but no --heightmap is reported for
    // --heightmap-size.
    const Case cases[] = {
        {{"--base-depth", "0"}, "option --base-depth: '0' is not a whole number from 1 to 30000"},
        {{"--base-depth", "30001"},
         "option --base-depth: '30001' is not a whole number from 1 to 30000"},
        {{"--export", "hills.txt"},
         "option --export: 'hills.txt' is not a file name ending in .stl, .obj, .ply or .glb, or "
         "any "
         "name with --format"},
        {{"--export", ".stl"},
         "option --export: '.stl' is not a file name ending in .stl, .obj, .ply or .glb, or any "
         "name "
         "with --format"},
        {{"--heightmap", "hills.jpg"},
         "option --heightmap: 'hills.jpg' is not a file name ending in .png, .pgm, .r16 or .tif, "
         "or any name with --format"},
        {{"--refine", "6", "--export", "x.stl"},
         "option --refine: '6' is not a whole number from 0 to 5"},
        {{"--heightmap-size", "1", "--heightmap", "x.png"},
         "option --heightmap-size: '1' is not a whole number from 2 to 8193"},
        {{"--heightmap-size", "8194", "--heightmap", "x.png"},
         "option --heightmap-size: '8194' is not a whole number from 2 to 8193"},
        {{"--scale-to", "0.5", "--export", "x.stl"},
         "option --scale-to: '0.5' is not a number of millimetres from 1 to 10000"},
        {{"--scale-to", "nan", "--export", "x.stl"},
         "option --scale-to: 'nan' is not a number of millimetres from 1 to 10000"},
        {{"--scale-to", "120mm", "--export", "x.stl"},
         "option --scale-to: '120mm' is not a number of millimetres from 1 to 10000"},
        {{"--z-scale", "0.09", "--export", "x.stl"},
         "option --z-scale: '0.09' is not a number from 0.1 to 20"},
        {{"--z-scale", "20.5", "--export", "x.stl"},
         "option --z-scale: '20.5' is not a number from 0.1 to 20"},
        // options that shape an export the run does not make
        {{"--refine", "2"}, "option --refine needs --export or --heightmap"},
        {{"--refine", "2", "-o", "x.png"}, "option --refine needs --export or --heightmap"},
        {{"--heightmap-size", "64", "--export", "x.stl"},
         "option --heightmap-size needs --heightmap: it resamples heightmaps, and meshes keep the "
         "lattice"},
        {{"--z-scale", "2", "--heightmap", "x.png"}, "option --z-scale needs --export"},
        {{"--heightmap-area", "round", "--heightmap-size", "64", "--heightmap", "x.png"},
         "option --heightmap-area: 'round' is not triangle or square"},
        {{"--heightmap-fill", "0", "--heightmap-size", "64", "--heightmap", "x.png"},
         "option --heightmap-fill: '0' is not nodata, sea or lowest"},
        {{"--heightmap-area", "square", "--heightmap", "x.png"},
         "option --heightmap-area needs --heightmap with --heightmap-size: it places the "
         "resampled cells, and the lattice has no others"},
        {{"--heightmap-fill", "sea", "--heightmap-size", "64"},
         "option --heightmap-size needs --heightmap: it resamples heightmaps, and meshes keep the "
         "lattice"},
        {{"--heightmap-fill", "sea", "-o", "x.png"},
         "option --heightmap-fill needs --heightmap with --heightmap-size: it places the "
         "resampled cells, and the lattice has no others"},
        {{"--heightmap", "dem.tif"},
         "option --heightmap: a GeoTIFF (.tif) needs --heightmap-size: it places square ground "
         "cells, and the lattice's rows lie sheared on the ground"},
        {{"--export", "dem.tif"},
         "option --export: 'dem.tif' is not a file name ending in .stl, .obj, .ply or .glb, or any "
         "name "
         "with --format"},
        {{"-o", "dem.tif"},
         "option --output: 'dem.tif' is not a file name ending in .bmp, .png, .svg or .pdf, or "
         "any name with --format"},
        {{"--heightmap-fill", "lowest", "--heightmap-area", "square", "--heightmap-size", "64",
          "--heightmap", "x.png"},
         "option --heightmap-fill needs --heightmap-area triangle: a square tile has no cell "
         "outside the triangle"},
        {{"--base-depth", "50", "--heightmap", "x.png"}, "option --base-depth needs --export"},
        {{"--up", "x", "--export", "x.obj"}, "option --up: 'x' is not y or z"},
        {{"--up", "Y", "--export", "x.ply"}, "option --up: 'Y' is not y or z"},
        // an axis for a file that has none to choose, or for no mesh at all
        {{"--up", "z", "--export", "x.stl"},
         "option --up needs an .obj or .ply export: an STL is always Z up, as slicers take it"},
        {{"--up", "y", "--export", "-", "--format", "stl"},
         "option --up needs an .obj or .ply export: an STL is always Z up, as slicers take it"},
        {{"--up", "y", "--export", "x.glb"},
         "option --up needs an .obj or .ply export: a glTF (.glb) is always Y up, as its format "
         "has it"},
        {{"--up", "y", "-o", "x.png"}, "option --up needs an .obj or .ply --export"},
        {{"--scale-to", "120"}, "option --scale-to needs --export or --heightmap"},
        {{"--sweep", "0:100"},
         "option --sweep: '0:100' is not three whole numbers FROM:TO:STEP, sea levels 0 to "
         "5000 with FROM not above TO and a STEP from 1 to 5000"},
        {{"--sweep", "500:100:10"},
         "option --sweep: '500:100:10' is not three whole numbers FROM:TO:STEP, sea "
         "levels 0 to 5000 with FROM not above TO and a STEP from 1 to 5000"},
        {{"--sweep", "0:100:0"},
         "option --sweep: '0:100:0' is not three whole numbers FROM:TO:STEP, sea levels 0 "
         "to 5000 with FROM not above TO and a STEP from 1 to 5000"},
        {{"--sweep", "0:5001:1"},
         "option --sweep: '0:5001:1' is not three whole numbers FROM:TO:STEP, sea levels 0 "
         "to 5000 with FROM not above TO and a STEP from 1 to 5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Result r = RunCliWith(c.args);
        EXPECT_EQ(r.status, cli::ExitUsage);
        // Compared whole rather than searched: the program's name, one message and one newline. A
        // second complaint or a usage text after it would fail the case.
        EXPECT_EQ(r.err, std::string("varnello-cli: ") + c.message + "\n");
    }
}

// The command line writes what the library makes of the same landscape, in upper-case names too.
TEST(ExportCli, WritesTheMeshOfTheLandscape) {
    // The test sets terrain::SeaLevel and generates a landscape itself, besides what its runs do
    // to the same globals.
    TerrainStateGuard guard;
    TempDir dir;
    ASSERT_EQ(RunCliWith({"--plys", "4", "--seed", "31", "--sea-level", "300", "--base-depth", "50",
                          "--export", (dir / "HILLS.STL").string()})
                  .status,
              cli::ExitOk);
    // Set before generating, because generation itself depends on the sea level. Solid::Over is
    // not given a sea level either, so the reference takes it from this global.
    terrain::SeaLevel = 300;
    test_support::GenerateSeeded(4, 31);
    // The 50 in braces stands for --base-depth 50; the PLY further down gives no depth and passes
    // empty braces. The description is part of the comparison too, so a change to its wording, or
    // to the order of plys, seed and sea level, shows up here.
    EXPECT_EQ(AsText(ReadBytes(dir / "HILLS.STL")),
              export_test::StlText(*exporter::Solid::Over(4, {50}),
                                   "Varnello " + std::string(release::Version) +
                                       " landscape: plys 4, seed 31, sea level 300"));

    ASSERT_EQ(RunCliWith({"--plys", "4", "--seed", "31", "--export", (dir / "hills.obj").string()})
                  .status,
              cli::ExitOk);
    // Sorted because the comparison depends on order. HILLS.STL is left from the first run and has
    // no companion, while hills.obj brought hills.mtl with it.
    std::vector<std::string> names = dir.Entries();
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"HILLS.STL", "hills.mtl", "hills.obj"}));
    // The material file is named without its folder, so the two files can be moved together.
    EXPECT_NE(AsText(ReadBytes(dir / "hills.obj")).find("mtllib hills.mtl\n"), std::string::npos);

    // --up reaches the writer.
    ASSERT_EQ(RunCliWith({"--plys", "4", "--seed", "31", "--sea-level", "300", "--up", "y",
                          "--export", (dir / "up.ply").string()})
                  .status,
              cli::ExitOk);
    // Nothing is generated again for this reference: the last run and the STL's reference above
    // both used 4 plys, seed 31 and sea level 300. A run with other settings placed in between
    // would change what Solid::Over reads.
    EXPECT_EQ(AsText(ReadBytes(dir / "up.ply")),
              export_test::PlyText(*exporter::Solid::Over(4, {}),
                                   "Varnello " + std::string(release::Version) +
                                       " landscape: plys 4, seed 31, sea level 300",
                                   exporter::Up::Y));
}

// The PNG holds the same 16-bit grays as the PGM; both get their sidecar.
TEST(ExportCli, PngAndPgmHeightmapsAgree) {
    TerrainStateGuard guard;
    TempDir dir;
    // Both names have the same stem, so the two runs share one sidecar, h.json, and the checks at
    // the end read it after the second run.
    for (const char* name : {"h.png", "h.pgm"}) {
        ASSERT_EQ(
            RunCliWith({"--plys", "5", "--seed", "8", "--heightmap", (dir / name).string()}).status,
            cli::ExitOk);
    }
    const QImage png(QString::fromStdString((dir / "h.png").string()));
    // An ASSERT, because the loop below reads each scan line as 17 values of 16 bits. With an
    // 8-bit format that would misread the pixels and could run past the line.
    ASSERT_EQ(png.format(), QImage::Format_Grayscale16);
    const std::vector<std::uint8_t> pgm = ReadBytes(dir / "h.pgm");
    // A lattice of 5 plys has 2^4 + 1 = 17 points a side. The header is 15 bytes long, so the
    // whole file is 15 + 17 * 17 * 2 = 593 bytes.
    const std::string header = "P5\n17 17\n65535\n";
    ASSERT_EQ(pgm.size(), header.size() + 17 * 17 * 2);
    // Counted rather than expected one by one, so that a wrong byte order gives one failure and
    // not up to 289.
    int different = 0;
    for (int row = 0; row < 17; ++row) {
        const auto* line = reinterpret_cast<const quint16*>(png.constScanLine(row));
        for (int column = 0; column < 17; ++column) {
            // Two bytes a sample, row after row behind the header: row 1, column 2 is sample 19
            // and starts at byte 15 + 38 = 53.
            const std::size_t at = header.size() + 2 * static_cast<std::size_t>(row * 17 + column);
            // A PGM stores the high byte first, while QImage hands out values in the machine's own
            // order, so the PGM's two bytes are joined by hand before comparing.
            if (line[column] != (pgm[at] << 8 | pgm[at + 1])) ++different;
        }
    }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(ReadBytes(dir / "h.json").empty(), false);
    // The comma after the 8 is part of the search, so a seed of 80 would not pass.
    EXPECT_NE(AsText(ReadBytes(dir / "h.json")).find("\"seed\": 8,"), std::string::npos);
}

// Nothing is left behind: not the target, not its companion, not a temporary.
TEST(ExportCli, UnwritableTargetsExitOneAndLeaveNoFile) {
    // The blocker is the name of a folder put where the run wants to write a file, or null for
    // none. The target is the file the error has to name, which can be the companion rather than
    // the file asked for.
    struct Case {
        const char* blocker;
        std::vector<std::string> args;
        const char* target;
        const char* reason;
    };
    const Case cases[] = {
        {nullptr,
         {"--export", "missing/hills.stl"},
         "missing/hills.stl",
         "No such file or directory"},
        {"hills.ply", {"--export", "hills.ply"}, "hills.ply", "is a folder"},
        {"hills.mtl",
         {"--export", "hills.obj"},
         "hills.mtl",
         "is a folder"},  // the .obj waits for its .mtl
        {"hills.json",
         {"--heightmap", "hills.png"},
         "hills.json",
         "is a folder"},  // the heightmap for its sidecar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TerrainStateGuard guard;
        TempDir dir;
        // A folder in the file's place stops the write even for root, whom file permissions would
        // not stop.
        if (c.blocker) std::filesystem::create_directory(dir / c.blocker);
        std::vector<std::string> args{"--plys", "3", "--seed", "2"};
        for (const std::string& a : c.args) {
            // The last argument of a case is its file name and is moved into the temporary folder.
            // It is recognised by its value, so an earlier argument with the same text would be
            // turned into a path as well.
            args.push_back(a == c.args.back() ? (dir / a).string() : a);
        }
        const Result r = RunCliWith(args);
        EXPECT_EQ(r.status, cli::ExitIoError);
        EXPECT_EQ(r.err, "varnello-cli: cannot write " + (dir / c.target).string() + ": " +
                             c.reason + "\n");
        // With hills.mtl blocked, the listing has to be that folder alone: hills.obj must not be
        // put in place before its companion can be written. In the first case the temporary folder
        // has to stay empty.
        EXPECT_EQ(dir.Entries(),
                  c.blocker ? std::vector<std::string>{c.blocker} : std::vector<std::string>{});
    }
}

// The worked one-facet coast: the water triangle covers 1250 of the ground's 5000.
TEST(ExportCli, InfoReportsTheShareUnderWater) {
    TerrainStateGuard guard;
    TempDir dir;
    // One corner, (0, 0), lies at height 0 and the other two at 200. Sea level 100 cuts the two
    // edges from it at their midpoints, (50, 25) and (0, 50), so the water triangle has half the
    // length along both edges and a quarter of the area.
    export_test::SetGrid(1, {terrain::MakeVertex(100, 50, 200), terrain::MakeVertex(0, 0, 0),
                             terrain::MakeVertex(0, 100, 200)});
    ASSERT_TRUE(terrain::SaveLandscape(dir / "coast.vn"));
    const Result r =
        RunCliWith({"--load", (dir / "coast.vn").string(), "--sea-level", "100", "--info"});
    EXPECT_EQ(r.status, cli::ExitOk);
    // The newlines on both sides make this a whole line of the output, so 125.00% or further text
    // after the number would not match.
    EXPECT_NE(r.out.find("\nwater 25.00%\n"), std::string::npos) << r.out;
}

// A refined export comes out the same from two runs, and from the landscape loaded from its file
// as from the landscape generated; a loaded file drawn coarser than it holds cannot be refined.
TEST(ExportCli, RefinedExportsAreTheSameEveryTime) {
    TerrainStateGuard guard;
    TempDir dir;
    // The sea level is part of what is generated, so the loaded run below is given the same 250.
    const std::vector<std::string> generated = {"--plys", "4", "--seed", "3", "--sea-level", "250"};
    const auto exportTo = [&](std::vector<std::string> args, const std::string& name) {
        // One run writes both a mesh and a heightmap, so they come from the same refinement of the
        // same landscape. --heightmap-size shapes just the .pgm, as meshes keep the lattice.
        args.insert(args.end(), {"--refine", "2", "--heightmap-size", "100", "--export",
                                 (dir / (name + ".ply")).string(), "--heightmap",
                                 (dir / (name + ".pgm")).string()});
        const Result r = RunCliWith(args);
        EXPECT_EQ(r.status, cli::ExitOk) << r.err;
    };
    // A copy, so that --save does not get into the arguments the two generated exports share.
    std::vector<std::string> save = generated;
    save.insert(save.end(), {"--save", (dir / "l.vn").string()});
    ASSERT_EQ(RunCliWith(save).status, cli::ExitOk);
    exportTo(generated, "first");
    exportTo(generated, "again");
    exportTo({"--load", (dir / "l.vn").string(), "--sea-level", "250"}, "loaded");
    for (const char* ext : {".ply", ".pgm"}) {
        SCOPED_TRACE(ext);
        // Two empty files would also compare equal, so the first one has to hold something before
        // the comparison means anything.
        EXPECT_FALSE(ReadBytes(dir / (std::string("first") + ext)).empty());
        EXPECT_EQ(ReadBytes(dir / (std::string("first") + ext)),
                  ReadBytes(dir / (std::string("again") + ext)));
    }
    // The loaded landscape's files say they come from a file, so only the grays are compared.
    EXPECT_EQ(ReadBytes(dir / "first.pgm"), ReadBytes(dir / "loaded.pgm"));

    // The file holds 4 plys and --plys 3 would draw it coarser. The message quotes the 4, so this
    // usage error can be given only after the file has been read, unlike those found in the
    // arguments alone.
    const Result coarser = RunCliWith({"--load", (dir / "l.vn").string(), "--plys", "3", "--refine",
                                       "1", "--export", (dir / "c.stl").string()});
    EXPECT_EQ(coarser.status, cli::ExitUsage);
    EXPECT_EQ(coarser.err, "varnello-cli: option --refine: " + (dir / "l.vn").string() +
                               " holds 4 plys, and refinement carries on from all of them, not "
                               "from --plys 3\n");
    // The refusal has to come before the target is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "c.stl"));
}

// The run's sea level fills the cells outside the triangle, and --scale-to sizes a square tile's
// cells by the whole ground's longer side, 4318 units; a file whose corners lie on one line holds
// no square, and nothing is written.
TEST(ExportCli, TilesAndFillsFollowTheirOptions) {
    TerrainStateGuard guard;
    TempDir dir;
    const auto json = [&](const std::string& name) { return AsText(ReadBytes(dir / name)); };
    ASSERT_EQ(RunCliWith({"--plys", "5", "--seed", "8", "--sea-level", "300", "--heightmap-size",
                          "40", "--heightmap-fill", "sea", "--heightmap", (dir / "f.pgm").string()})
                  .status,
              cli::ExitOk);
    const std::vector<std::uint8_t> pgm = ReadBytes(dir / "f.pgm");
    const std::string header = "P5\n40 40\n65535\n";
    ASSERT_EQ(pgm.size(), header.size() + 40 * 40 * 2);
    // The range is read back from the sidecar, so the fill is checked against the same scale a
    // reader of the heightmap would use to decode it.
    const double lowest = JsonValue(json("f.json"), "lowest");
    const double highest = JsonValue(json("f.json"), "highest");
    // The top right cell lies outside the triangle.
    const int corner = pgm[header.size() + 78] << 8 | pgm[header.size() + 79];
    // Row 0, column 39 is sample 39, whose two bytes lie 78 and 79 behind the header. Its gray
    // must be that of a height of 300, the run's --sea-level, and not the gray 0 that stands for
    // no data.
    EXPECT_EQ(corner, exporter::GrayOf(300, lowest, highest));

    ASSERT_EQ(
        RunCliWith({"--plys", "5", "--seed", "8", "--heightmap-size", "40", "--heightmap-area",
                    "square", "--scale-to", "120", "--heightmap", (dir / "s.png").string()})
            .status,
        cli::ExitOk);
    // The factor is 120 mm for 4318 units, so a cell of 100 units would come out at about 2.78 mm.
    // The square is smaller than the ground around it, so its 40 cells together span less than 120
    // mm.
    EXPECT_NEAR(JsonValue(json("s.json"), "cell_size_mm"),
                JsonValue(json("s.json"), "cell_size") * 120 / 4318, 1e-12);

    // X equals Y at the three corners, so the ground triangle has no area. The landscape still
    // saves and loads, and the run fails when it comes to placing the square, with "cannot export"
    // where an unwritable file gives "cannot write".
    export_test::SetGrid(1, {terrain::MakeVertex(0, 0, 1), terrain::MakeVertex(10, 10, 2),
                             terrain::MakeVertex(30, 30, 3)});
    ASSERT_TRUE(terrain::SaveLandscape(dir / "line.vn"));
    const Result line =
        RunCliWith({"--load", (dir / "line.vn").string(), "--heightmap-size", "8",
                    "--heightmap-area", "square", "--heightmap", (dir / "l.pgm").string()});
    EXPECT_EQ(line.status, cli::ExitIoError);
    EXPECT_EQ(line.err, "varnello-cli: cannot export " + (dir / "l.pgm").string() +
                            ": the corners of the ground triangle lie on one line, so no square "
                            "fits inside it\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "l.pgm"));
}

// The heights of a map's PGM through its sidecar, nodata where the gray is 0, as floats.
std::vector<float> PgmHeights(const std::vector<std::uint8_t>& pgm, std::size_t header,
                              const std::string& json) {
    // The sidecar's offset and scale stay doubles, and the height is rounded to a float once, at
    // the end. The GeoTIFF's floats are compared with these for exact equality, so doing the sum
    // in floats could make the last bit differ.
    const double offset = JsonValue(json, "offset"), scale = JsonValue(json, "scale");
    std::vector<float> heights;
    // Samples are read as pairs with the high byte first; the bound leaves out a lone byte at the
    // end.
    for (std::size_t at = header; at + 1 < pgm.size(); at += 2) {
        const int gray = pgm[at] << 8 | pgm[at + 1];
        // Gray 0 is kept for cells without a height. Decoding it like the others would give a
        // height equal to the offset, so it becomes the GeoTIFF's nodata value instead.
        heights.push_back(gray == 0 ? exporter::GeoTiffNodata
                                    : static_cast<float>(offset + scale * gray));
    }
    return heights;
}

// The GeoTIFF holds the heights the PGM of the same map decodes to through its sidecar, and no
// sidecar of its own; standard output takes it too.
TEST(ExportCli, GeoTiffHoldsTheHeightsThePgmDecodesTo) {
    TerrainStateGuard guard;
    TempDir dir;
    // Shared by the .pgm, the .tif and the piped run, so that the three describe the same map and
    // their contents can be compared.
    const std::vector<std::string> map = {"--plys",   "5", "--seed",           "8",
                                          "--refine", "1", "--heightmap-size", "40"};
    for (const char* name : {"h.pgm", "h.tif"}) {
        std::vector<std::string> args = map;
        args.insert(args.end(), {"--heightmap", (dir / name).string()});
        ASSERT_EQ(RunCliWith(args).status, cli::ExitOk);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "h.tif.json"));
    const std::vector<float> decoded =
        PgmHeights(ReadBytes(dir / "h.pgm"), std::string("P5\n40 40\n65535\n").size(),
                   AsText(ReadBytes(dir / "h.json")));
    const auto tif = export_test::ReadGeoTiff(dir / "h.tif");
    ASSERT_TRUE(tif.has_value());
    // Exact equality of the whole vector: the same number of cells in the same row order, with the
    // cells outside the triangle holding the same nodata float.
    EXPECT_EQ(tif->heights, decoded);
    // The lowest float, written as the double it is.
    EXPECT_EQ(tif->nodata, "-3.4028234663852886e+38");
    // The run gives no --sea-level, and the description still states the 100 it used. The options
    // that shape the export follow the landscape's facts after a semicolon.
    EXPECT_EQ(tif->description, "Varnello " + std::string(release::Version) +
                                    " landscape: plys 5, seed 8, sea level 100; refine 1, "
                                    "heightmap-size 40");

    std::vector<std::string> piped = map;
    // Standard output has no file name to take the format from, so --format has to name it.
    piped.insert(piped.end(), {"--heightmap", "-", "--format", "tif"});
    const Result r = RunCliWith(piped);
    ASSERT_EQ(r.status, cli::ExitOk);
    // The output must match the file byte for byte, so a message printed to standard output along
    // with the picture would fail here.
    EXPECT_EQ(r.out, AsText(ReadBytes(dir / "h.tif")));
}

// What a GIS tool makes of a small GeoTIFF: gdalinfo -stats (Debian's gdal-bin) finds the
// ground's corner and cells, the nodata value, and the least and greatest height that the PGM of
// the same map decodes to. The generated ground's square starts at X 248, Y 7 + 4318.
TEST(ExportCli, GdalinfoReadsTheGeoTiff) {
    const std::filesystem::path gdalinfo = "/usr/bin/gdalinfo";
    if (!std::filesystem::exists(gdalinfo)) GTEST_SKIP() << "no gdalinfo (Debian's gdal-bin)";
    TerrainStateGuard guard;
    TempDir dir;
    // The PGM supplies the expected heights and the GeoTIFF is the file handed to gdalinfo; both
    // come from the same settings.
    for (const char* name : {"dem.pgm", "dem.tif"}) {
        ASSERT_EQ(RunCliWith({"--plys", "6", "--seed", "42", "--heightmap-size", "64",
                              "--heightmap", (dir / name).string()})
                      .status,
                  cli::ExitOk);
    }
    std::vector<float> decoded =
        PgmHeights(ReadBytes(dir / "dem.pgm"), std::string("P5\n64 64\n65535\n").size(),
                   AsText(ReadBytes(dir / "dem.json")));
    // gdalinfo leaves nodata cells out of its statistics. Left in here, they would make the least
    // height about -3.4e38.
    std::erase(decoded, exporter::GeoTiffNodata);
    const auto [low, high] = std::ranges::minmax(decoded);
    // With -stats, gdalinfo may save its results in an .aux.xml file beside the picture, which
    // then lands in the temporary folder.
    const test_support::ChildEnd end =
        test_support::Child({gdalinfo.string(), "-stats", (dir / "dem.tif").string()}).Wait();
    ASSERT_EQ(end.exitCode, 0) << end.err;
    // ENGCRS is the WKT keyword for a local engineering coordinate system, one that is not tied to
    // a place on the Earth.
    EXPECT_NE(end.out.find("ENGCRS["), std::string::npos) << end.out;
    // The origin is the top left corner of the picture, so its Y is the far side of the square: 7
    // + 4318 = 4325.
    EXPECT_NE(end.out.find("Origin = (248.000000000000000,4325.000000000000000)"),
              std::string::npos)
        << end.out;
    // The second size is negative because rows run down the picture while Y grows upwards.
    EXPECT_NE(end.out.find("Pixel Size = (67.468750000000000,-67.468750000000000)"),
              std::string::npos)
        << end.out;  // 4318 / 64
    EXPECT_NE(end.out.find("NoData Value=-3.4028235e+38"), std::string::npos) << end.out;
    // The tolerance is relative to the height, as the value has passed through the decimal text
    // gdalinfo prints.
    EXPECT_NEAR(NumberAfter(end.out, "STATISTICS_MINIMUM="), low, 1e-9 * std::abs(low));
    EXPECT_NEAR(NumberAfter(end.out, "STATISTICS_MAXIMUM="), high, 1e-9 * std::abs(high));
}

// An .r16 is bare samples with no header: the same grays in the same order as the PGM, with the
// two bytes of each swapped.
TEST(ExportCli, R16HoldsThePgmsGraysLittleEndian) {
    TerrainStateGuard guard;
    TempDir dir;
    for (const char* name : {"h.pgm", "h.r16"}) {
        ASSERT_EQ(RunCliWith({"--plys", "5", "--seed", "8", "--refine", "1", "--heightmap",
                              (dir / name).string()})
                      .status,
                  cli::ExitOk);
    }
    const std::vector<std::uint8_t> pgm = ReadBytes(dir / "h.pgm");
    const std::vector<std::uint8_t> r16 = ReadBytes(dir / "h.r16");
    // --refine 1 adds a level to the 5 plys, so a side has 2^5 + 1 = 33 points.
    const std::string header = "P5\n33 33\n65535\n";
    ASSERT_EQ(pgm.size(), header.size() + 33 * 33 * 2);
    ASSERT_EQ(r16.size(), 33u * 33 * 2);
    int different = 0;
    // Steps from sample to sample and compares crosswise. A gray of 0x1234 is 12 34 in the PGM and
    // 34 12 in the .r16, so the first byte here is checked against the PGM's second.
    for (std::size_t k = 0; k < r16.size(); k += 2) {
        if (r16[k] != pgm[header.size() + k + 1] || r16[k + 1] != pgm[header.size() + k]) {
            ++different;
        }
    }
    EXPECT_EQ(different, 0);
    EXPECT_NE(AsText(ReadBytes(dir / "h.json")).find("\"refine\": 1,"), std::string::npos);
}

// The corners of every triangle of a binary STL, as its floats hold them.
std::vector<std::array<float, 3>> StlCorners(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::array<float, 3>> corners;
    // Puts the four bytes together from the highest down, since STL floats are little-endian, so
    // the result does not depend on the machine's own byte order. Bytes 00 00 80 3F become
    // 0x3F800000, which is 1.0.
    const auto f32 = [&](std::size_t at) {
        std::uint32_t bits = 0;
        for (int k = 3; k >= 0; --k) bits = bits << 8 | bytes[at + static_cast<std::size_t>(k)];
        return std::bit_cast<float>(bits);
    };
    // A binary STL starts with an 80-byte header and a 4-byte count, then has 50 bytes a triangle.
    // The count is not read: the loop goes by the file's length and stops before an incomplete
    // record.
    for (std::size_t at = 84; at + 50 <= bytes.size(); at += 50) {
        for (std::size_t k = 0; k < 3; ++k) {
            // The normal takes a record's first 12 bytes, so corner k starts at 12 + 12 * k. For
            // corner 1 that gives X, Y and Z at 24, 28 and 32; the record's last two bytes are
            // skipped.
            corners.push_back(
                {f32(at + 12 + 12 * k), f32(at + 16 + 12 * k), f32(at + 20 + 12 * k)});
        }
    }
    return corners;
}

// The extent of the corners along one axis, 0 for X to 2 for Z. It needs at least one corner, as
// the least and greatest of an empty range are undefined.
float SpanOf(const std::vector<std::array<float, 3>>& corners, std::size_t axis) {
    // The projection compares corners by the one coordinate, but what comes back is two whole
    // corners, hence the index on both below.
    const auto [low, high] =
        std::ranges::minmax(corners, {}, [axis](const std::array<float, 3>& c) { return c[axis]; });
    return high[axis] - low[axis];
}

// The generated ground spans 4318 units in X and 3901 in Y.
TEST(ExportCli, ScaleToSizesTheSolidInMillimetresAndZScaleDoublesItsHeight) {
    TerrainStateGuard guard;
    TempDir dir;
    // Exports the same refined landscape with extra options, so differences between the solids
    // come from those options alone. It returns a value, which rules out ASSERT_EQ inside: that
    // macro leaves the function with a bare return.
    const auto solid = [&](std::vector<std::string> shaping, const std::string& name) {
        std::vector<std::string> args = {"--plys",   "5", "--seed",   "42",
                                         "--refine", "1", "--export", (dir / name).string()};
        args.insert(args.end(), shaping.begin(), shaping.end());
        EXPECT_EQ(RunCliWith(args).status, cli::ExitOk);
        return ReadBytes(dir / name);
    };
    const auto world = StlCorners(solid({}, "world.stl"));
    const std::vector<std::uint8_t> printBytes = solid({"--scale-to", "120"}, "print.stl");
    const auto print = StlCorners(printBytes);
    const auto tall = StlCorners(solid({"--scale-to", "120", "--z-scale", "2"}, "tall.stl"));
    // Without --scale-to the file stays in world units.
    EXPECT_FLOAT_EQ(SpanOf(world, 0), 4318);
    EXPECT_NEAR(SpanOf(print, 0), 120, 1e-3);
    // One factor serves the three axes: X, the longer side, becomes 120 mm, and Y follows at about
    // 108.41 mm.
    EXPECT_NEAR(SpanOf(print, 1), 120.0 * 3901 / 4318, 1e-3);
    EXPECT_NEAR(SpanOf(print, 2), SpanOf(world, 2) * 120 / 4318, 1e-3);
    // The span runs from the underside of the base to the highest point, so the base has to
    // stretch along with the ground for the whole to double.
    EXPECT_NEAR(SpanOf(tall, 2), 2 * SpanOf(print, 2), 1e-3);
    // --z-scale leaves the plan alone: the 120 mm are still measured along the ground.
    EXPECT_NEAR(SpanOf(tall, 0), 120, 1e-3);
    // The header is the description, the word "landscape" left out so that it fits whole.
    const std::string description = "Varnello " + std::string(release::Version) +
                                    ": plys 5, seed 42, sea level 100; units mm; "
                                    "refine 1, scale-to 120";
    // Eighty spaces are added before cutting to 80, so the expected header is right for a short
    // version, which gets padded, as well as for one long enough to be cut.
    EXPECT_EQ(AsText(printBytes).substr(0, 80), (description + std::string(80, ' ')).substr(0, 80));
}

// An STL header too short for the description ends on a whole word, and keeps the landscape's
// facts; the OBJ and the PLY keep the whole line.
TEST(ExportCli, HeadersHoldWholeWords) {
    TerrainStateGuard guard;
    TempDir dir;
    // Long values for the seed and the sea level, and a roughness that adds a fact of its own, so
    // that the description outgrows the header.
    const std::vector<std::string> landscape = {"--plys",      "8",    "--seed",      "4294967295",
                                                "--sea-level", "5000", "--roughness", "0.25"};
    const auto exported = [&](const std::string& name) {
        std::vector<std::string> args = landscape;
        args.insert(args.end(), {"--export", (dir / name).string()});
        EXPECT_EQ(RunCliWith(args).status, cli::ExitOk);
        return AsText(ReadBytes(dir / name));
    };
    const std::string facts = "plys 8, seed 4294967295, roughness 0.25, sea level 5000";
    const std::string full = "Varnello " + std::string(release::Version) + " landscape: " + facts;
    // Without this the test could pass with nothing to shorten. The text has 76 characters besides
    // the version (9 for the name, 12 for the word landscape with its punctuation, 55 for the
    // facts), so the version has to bring at least 5.
    ASSERT_GT(full.size(), 80u);
    const std::string header = exported("full.stl").substr(0, 80);
    // Takes off the spaces that pad the header. For a header of spaces alone, npos + 1 wraps to 0
    // and the text is empty, which fails the checks below instead of throwing.
    const std::string text = header.substr(0, header.find_last_not_of(' ') + 1);
    EXPECT_TRUE(text.starts_with("Varnello ")) << text;
    // The facts must be there to their last character after the colon, so whatever is shortened
    // has to come before them.
    EXPECT_TRUE(text.ends_with(": " + facts)) << text;
    EXPECT_NE(exported("full.obj").find("# " + full + "\n"), std::string::npos);
    EXPECT_NE(exported("full.ply").find("comment " + full + "\n"), std::string::npos);
}

// The .glb the command line writes is the library's of the same solid, its asset naming the
// program and the landscape, and standard output takes it too.
TEST(ExportCli, WritesTheGlbOfTheLandscape) {
    TerrainStateGuard guard;
    TempDir dir;
    const std::vector<std::string> landscape = {"--plys", "4",           "--seed",
                                                "31",     "--sea-level", "300"};
    std::vector<std::string> args = landscape;
    args.insert(args.end(), {"--export", (dir / "hills.glb").string()});
    ASSERT_EQ(RunCliWith(args).status, cli::ExitOk);
    const std::string description =
        "Varnello " + std::string(release::Version) + " landscape: plys 4, seed 31, sea level 300";
    // Gathered collects what the writer passes to its callback. The solid is read from the
    // landscape the run above left in the globals, as nothing is generated here, so no other run
    // may come between the two.
    const std::string expected = export_test::Gathered([&](const exporter::WriteBytes& w) {
        return exporter::WriteGlb(*exporter::Solid::Over(4, {}),
                                  {"varnello-cli " + std::string(release::Version), description},
                                  {w});
    });
    // EXPECT_TRUE on a comparison, so that a failure does not print two binary files.
    EXPECT_TRUE(AsText(ReadBytes(dir / "hills.glb")) == expected);
    // The colours travel inside the .glb, so there is no companion like the .obj's .mtl.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hills.glb"});

    // Starts again from the landscape's options, dropping the first run's --export.
    args = landscape;
    args.insert(args.end(), {"--export", "-", "--format", "glb"});
    const Result piped = RunCliWith(args);
    ASSERT_EQ(piped.status, cli::ExitOk);
    EXPECT_TRUE(piped.out == expected);
}

// The GLBs of landscapes that stretch the writer: a coast, a refined one with 32-bit indices, a
// sized one with scaled heights, one all under water and a file full of slivers.
std::vector<std::filesystem::path> TestGlbs(const TempDir& dir) {
    // The tests that call this hold no guard of their own, so the terrain changes made here are
    // covered by this one.
    TerrainStateGuard guard;
    // Decoding puts the sliver landscape into the globals and SaveLandscape writes it out from
    // there, so the save has to come before the runs below replace it. The checks are EXPECTs
    // because the function returns a value.
    EXPECT_TRUE(terrain::DecodeLandscape(
        test_support::LandscapeBytes(8, test_support::SliverLandscape(7))));
    EXPECT_TRUE(terrain::SaveLandscape(dir / "slivers.vn"));
    // The order matters to a caller: AssimpReadsTheGlb takes the first file and expects the meshes
    // and materials of a coast.
    const std::vector<std::vector<std::string>> runs = {
        {"--plys", "6", "--seed", "42", "--sea-level", "300"},
        {"--plys", "6", "--seed", "42", "--refine", "3"},
        {"--plys", "5", "--seed", "7", "--scale-to", "120", "--z-scale", "2.5", "--refine", "1"},
        {"--plys", "4", "--seed", "7", "--sea-level", "5000"},
        {"--load", (dir / "slivers.vn").string()},
    };
    std::vector<std::filesystem::path> files;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // The number in the name is the run's place in the list, so a complaint about mesh-3.glb
        // points at the landscape all under water.
        files.push_back(dir / ("mesh-" + std::to_string(k) + ".glb"));
        std::vector<std::string> args = runs[k];
        args.insert(args.end(), {"--export", files.back().string()});
        EXPECT_EQ(RunCliWith(args).status, cli::ExitOk);
    }
    return files;
}

// The Khronos glTF validator, where node is found and the build could install the validator's
// npm package, has nothing to say of them: no error, no warning, no info.
TEST(ExportCli, GltfValidatorFindsNoIssue) {
    const std::filesystem::path validator = VARNELLO_GLTF_VALIDATOR;
    // The build passes an empty VARNELLO_NODE where it found no node. Both conditions are looked
    // at before TestGlbs, so a skipped test does not spend time exporting.
    if (std::string_view(VARNELLO_NODE).empty() ||
        !std::filesystem::exists(validator / "node_modules" / "gltf-validator")) {
        GTEST_SKIP() << "no node, or no gltf-validator installed in " << validator;
    }
    TempDir dir;
    // The script gets the validator's folder first and then the files, so one child process checks
    // the five of them and its exit code speaks for the lot.
    std::vector<std::string> command = {VARNELLO_NODE, VARNELLO_VALIDATE_GLB, validator.string()};
    for (const std::filesystem::path& file : TestGlbs(dir)) command.push_back(file.string());
    const test_support::ChildEnd end = test_support::Child(command).Wait();
    EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
}

// What a 3-D tool makes of the same files: assimp (Debian's assimp-utils) imports each as one
// node with a mesh for each primitive, the base at the least Y, and the triangles of the solid.
TEST(ExportCli, AssimpReadsTheGlb) {
    const std::filesystem::path assimp = "/usr/bin/assimp";
    if (!std::filesystem::exists(assimp)) GTEST_SKIP() << "no assimp (Debian's assimp-utils)";
    TempDir dir;
    // The coast, the first of these files, is the one examined below.
    const std::vector<std::filesystem::path> files = TestGlbs(dir);
    // The coast of 6 plys: 1024 facets, split along the coast, on walls and a base.
    const test_support::ChildEnd end =
        test_support::Child({assimp.string(), "info", files[0].string()}).Wait();
    ASSERT_EQ(end.exitCode, 0) << end.err;
    // The spacing inside these strings is assimp's own column layout, and the newline after the
    // number keeps 1 from matching 10.
    EXPECT_NE(end.out.find("Nodes:              1\n"), std::string::npos) << end.out;
    EXPECT_NE(end.out.find("Meshes:             3\n"), std::string::npos) << end.out;
    EXPECT_NE(end.out.find("Materials:          3\n"), std::string::npos) << end.out;
    std::string glb = AsText(ReadBytes(files[0]));
    std::string why;
    // The file is also read by the tests' own reader, which supplies the triangle count to hold
    // assimp's against. On failure it leaves the reason in why.
    const std::optional<export_test::GlbRead> read = export_test::ReadGlb(glb, why);
    ASSERT_TRUE(read) << why;
    std::size_t triangles = 0;
    // Summed over the primitives, because assimp reports one number of faces for the whole file.
    for (const export_test::GlbPrimitive& p : read->primitives) triangles += p.triangles.size();
    EXPECT_NE(end.out.find("Faces:              " + std::to_string(triangles) + "\n"),
              std::string::npos)
        << end.out;
}

// What a slicer's repair tool makes of the STL solids: admesh (Debian's admesh) finds each one
// part with every edge shared by two facets, nothing degenerate, nothing to fix or turn around.
// The fixtures hold the slivers and coincident crossings of hostile files; the 8-ply solid is
// the one a slicer is given at 120 mm.
TEST(ExportCli, AdmeshFindsEveryStlOneClosedSolid) {
    const std::filesystem::path admesh = "/usr/bin/admesh";
    if (!std::filesystem::exists(admesh)) GTEST_SKIP() << "no admesh (Debian's admesh)";
    TerrainStateGuard guard;
    TempDir dir;
    std::vector<std::filesystem::path> solids;
    for (const auto& entry : std::filesystem::directory_iterator(VARNELLO_EXPORT_FIXTURES)) {
        if (entry.path().extension() == ".stl") solids.push_back(entry.path());
    }
    // The path goes into the list before the file exists, as the run below takes its target from
    // the list's last entry.
    solids.push_back(dir / "printed.stl");
    ASSERT_EQ(RunCliWith({"--plys", "8", "--seed", "42", "--scale-to", "120", "--base-depth", "40",
                          "--export", solids.back().string()})
                  .status,
              cli::ExitOk);
    // Searched for as they stand, with admesh's own spacing between label and number. The zeros
    // under the first entry are the repairs and defects a closed solid must not need or have.
    constexpr const char* sound[] = {
        "Number of parts       :     1", "Total disconnected facets        :     0",
        "Degenerate facets     :     0", "Edges fixed           :     0",
        "Facets removed        :     0", "Facets added          :     0",
        "Facets reversed       :     0", "Backwards edges       :     0",
        "Normals fixed         :     0",
    };
    for (const std::filesystem::path& solid : solids) {
        SCOPED_TRACE(solid.filename().string());
        const test_support::ChildEnd end =
            test_support::Child({admesh.string(), solid.string()}).Wait();
        ASSERT_EQ(end.exitCode, 0) << end.err;
        // An EXPECT for each line, so one run shows which of the counts are off for a solid.
        for (const char* line : sound) EXPECT_NE(end.out.find(line), std::string::npos) << line;
    }
}

}  // namespace

namespace {

TEST(SweepPattern, TakesExactlyOneIntegerConversion) {
    // An empty reason marks a pattern that must be accepted, and at250 is then the file name it
    // gives for sea level 250. Refused patterns have a null at250.
    struct Case {
        const char* pattern;
        const char* reason;
        const char* at250;
    };
    // Widths of up to two digits are allowed, with or without a leading zero. A width pads but
    // does not cut: %02d still writes 250 in full. Even %%, printf's way to write a percent sign,
    // is refused.
    constexpr Case cases[] = {
        {"flood-%04d.png", "", "flood-0250.png"},  // zero-padded
        {"flood-%d.png", "", "flood-250.png"},     // bare
        {"%5d.svg", "", "  250.svg"},              // space-padded, at the start
        {"f%02d.png", "", "f250.png"},             // a width smaller than the number
        {"flood.png", "has no %d for the sea level", nullptr},
        {"%d-%d.png", "has more than one %d", nullptr},
        {"flood-%s.png", "has a % directive other than %d, %Nd or %0Nd",
         nullptr},  // would read a string
        {"%n%d.png", "has a % directive other than %d, %Nd or %0Nd",
         nullptr},  // would write memory
        {"100%%-%d.png", "has a % directive other than %d, %Nd or %0Nd", nullptr},
        {"flood-%ld.png", "has a % directive other than %d, %Nd or %0Nd", nullptr},
        {"flood-%123d.png", "has a % directive other than %d, %Nd or %0Nd",
         nullptr},  // width over 2 digits
        {"flood-%d.png%", "has a % directive other than %d, %Nd or %0Nd",
         nullptr},  // a lone % at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const bool good = *c.reason == '\0';
        cli::CliFailure failure;
        EXPECT_EQ(cli::CheckSweepPattern(c.pattern, failure), good);
        if (!good) {
            // The whole reason is compared, so the message has to quote the pattern as it was
            // typed.
            EXPECT_EQ(failure.reason,
                      std::string("option -o: the pattern '") + c.pattern + "' " + c.reason);
            EXPECT_EQ(failure.exitCode, cli::ExitUsage);
        }
        // SweepFileName gets only patterns that CheckSweepPattern has accepted. The program needs
        // the same order, as a directive like %s would look for an argument that is not there.
        if (c.at250) {
            EXPECT_EQ(cli::SweepFileName(c.pattern, 250), c.at250);
        }
    }
}

}  // namespace

namespace {

TEST(Sweep, ListsOnePicturePerSeaLevel) {
    // The sweep's numbers are FROM, TO and STEP, and the pairs are the file names and sea levels
    // expected of it, in order.
    struct Case {
        cli::SeaSweep sweep;
        std::vector<std::pair<std::string, int>> pictures;
        const char* why;
    };
    // TO is drawn only when a step lands on it. For 10:25:10 the levels are 10 and 20, since 30
    // would pass 25; for 4999:5000:5000 the second would be 9999, so one picture is left.
    const Case cases[] = {
        {{0, 100, 50},
         {{"f-0000.png", 0}, {"f-0050.png", 50}, {"f-0100.png", 100}},
         "TO reached exactly"},
        {{10, 25, 10},
         {{"f-0010.png", 10}, {"f-0020.png", 20}},
         "TO between two steps: not passed"},
        {{4999, 5000, 5000}, {{"f-4999.png", 4999}}, "a step beyond the top ends at once"},
        {{5000, 5000, 1}, {{"f-5000.png", 5000}}, "one level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::pair<std::string, int>> listed;
        // Copied into plain pairs, which can be compared as one list, so a missing, extra or
        // misplaced picture fails too.
        for (const cli::SweepPicture& p : cli::SweepPictures(c.sweep, "f-%04d.png")) {
            listed.emplace_back(p.file.string(), p.seaLevel);
        }
        EXPECT_EQ(listed, c.pictures);
    }
}

// The pictures are those that a single -o draws of the same landscape at each sea level, byte
// for byte; the landscape is kept in a file, as generation itself depends on the sea level.
TEST(Sweep, WritesThePictureOfEachSeaLevel) {
    TerrainStateGuard guard;
    TempDir dir;
    const std::string land = (dir / "land.vn").string();
    // One run generates the landscape, saves it and draws the sweep, so the file holds the very
    // ground the pictures show.
    ASSERT_EQ(
        RunCliWith({"--plys", "3", "--seed", "12", "--size", "64x48", "--mode", "filled", "--save",
                    land, "--sweep", "100:900:400", "-o", (dir / "flood-%04d.bmp").string()})
            .status,
        cli::ExitOk);
    std::vector<std::string> names = dir.Entries();
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"flood-0100.bmp", "flood-0500.bmp", "flood-0900.bmp",
                                               "land.vn"}));
    // The levels have three digits, so putting a 0 before them gives the names that %04d makes.
    for (const std::string level : {"100", "500", "900"}) {
        SCOPED_TRACE(level);
        // Loads the saved ground rather than generating it with this sea level, which would give a
        // different landscape. The file single.bmp is overwritten in each round.
        ASSERT_EQ(RunCliWith({"--load", land, "--sea-level", level, "--size", "64x48", "--mode",
                              "filled", "-o", (dir / "single.bmp").string()})
                      .status,
                  cli::ExitOk);
        EXPECT_EQ(ReadBytes(dir / ("flood-0" + level + ".bmp")), ReadBytes(dir / "single.bmp"));
    }
    // If the sea level had no effect, the comparisons above would still hold; two levels 800 apart
    // have to look different.
    EXPECT_NE(ReadBytes(dir / "flood-0100.bmp"), ReadBytes(dir / "flood-0900.bmp"));
}

TEST(Sweep, NeedsAGoodPatternAndExitsTwoWithout) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The pattern is needed to tell the pictures apart, so a missing -o, a name without %d and one
    // with a foreign directive are all usage errors.
    const Case cases[] = {
        {{"--sweep", "0:10:5"},
         "option --sweep needs -o PATTERN to name its pictures (e.g. flood-%04d.png)"},
        {{"--sweep", "0:10:5", "-o", "flood.png"},
         "option -o: the pattern 'flood.png' has no %d for the sea level"},
        {{"--sweep", "0:10:5", "-o", "%s-%d.png"},
         "option -o: the pattern '%s-%d.png' has a % directive other than %d, %Nd or %0Nd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Made anew for each case, as a run could change the terrain globals before it fails.
        TerrainStateGuard guard;
        const Result r = RunCliWith(c.args);
        EXPECT_EQ(r.status, cli::ExitUsage);
        EXPECT_EQ(r.err, std::string("varnello-cli: ") + c.message + "\n");
    }
}

// A picture that cannot be written ends the sweep with its name; the ones before stay whole.
TEST(Sweep, StopsAtThePictureThatCannotBeWritten) {
    TerrainStateGuard guard;
    TempDir dir;
    // A folder under the second picture's name, so the first one can be written and the sweep
    // fails part of the way through.
    std::filesystem::create_directory(dir / "f-20.png");
    const Result r = RunCliWith({"--plys", "2", "--seed", "1", "--size", "32x24", "--sweep",
                                 "10:40:10", "-o", (dir / "f-%d.png").string()});
    EXPECT_EQ(r.status, cli::ExitIoError);
    // Searched rather than compared whole: the file and the kind of failure matter here, and the
    // reason after the colon is left open.
    EXPECT_NE(r.err.find("cannot write " + (dir / "f-20.png").string() + ": "), std::string::npos)
        << r.err;
    std::vector<std::string> names = dir.Entries();
    std::ranges::sort(names);
    // The sweep would go on to 30 and 40, and neither is there, so it stopped at the failure. The
    // f-20.png in the list is the folder made above.
    EXPECT_EQ(names, (std::vector<std::string>{"f-10.png", "f-20.png"}));
}

}  // namespace

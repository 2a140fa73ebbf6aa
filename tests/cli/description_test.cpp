// The files varnello-cli writes say how they were made, well enough to make them again, and a
// PDF written under SOURCE_DATE_EPOCH comes out the same on every run.

#include <gtest/gtest.h>

#include <QImageReader>
#include <QStringDecoder>

#include <optional>
#include <regex>
#include <sstream>

#include "cli/description.h"
#include "cli/pdf_date.h"
#include "release/release.h"
#include "tests/support/cli_run.h"
#include "tests/support/environment_guard.h"
#include "tests/support/qt_assumptions.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

namespace fs = std::filesystem;

using test_support::EnvironmentGuard;
using test_support::RunCliWith;
using test_support::TempDir;
using test_support::TerrainStateGuard;

// Built from the release version, so the expected texts below follow a new version without being
// edited.
const std::string Varnello = "Varnello " + std::string(release::Version);

// Gives the file's bytes as a string, zero bytes included, so that binary files such as PDF and
// STL can be searched with the string functions.
std::string ReadFile(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = test_support::ReadBytes(file);
    return {bytes.begin(), bytes.end()};
}

TEST(Describe, NamesWhatMakesTheOutputAgain) {
    struct Case {
        const char* name;
        cli::LandscapeOrigin origin;
        std::uint8_t plys;
        std::uint16_t seaLevel;
        std::string text;
    };
    const Case cases[] = {
        {"generated", {42, 400}, 7, 400, Varnello + " landscape: plys 7, seed 42, sea level 400"},
        {"generated from the largest seed",
         {4294967295u, 5000},
         8,
         5000,
         Varnello + " landscape: plys 8, seed 4294967295, sea level 5000"},
        // A sweep's picture: the sea level it was shaped around makes the landscape, the other
        // floods it.
        {"generated, drawn at another sea level",
         {42, 100},
         7,
         600,
         Varnello + " landscape: plys 7, seed 42 at sea level 100, drawn at sea level 600"},
        // A roughness other than 1 goes with the seed it shaped, before either sea level.
        {"generated rough",
         {42, 400, 2.5},
         7,
         400,
         Varnello + " landscape: plys 7, seed 42, roughness 2.5, sea level 400"},
        {"generated gentle, drawn at another sea level",
         {42, 100, 0.25},
         7,
         600,
         Varnello + " landscape: plys 7, seed 42, roughness 0.25 at sea level 100, drawn at sea "
                    "level 600"},
        // A loaded landscape has no seed, and no sea level it was shaped around.
        {"loaded",
         {std::nullopt, 100},
         5,
         100,
         Varnello + " landscape from a file: plys 5, sea level 100"},
        {"loaded, flooded",
         {std::nullopt, 100},
         5,
         900,
         Varnello + " landscape from a file: plys 5, sea level 900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::Describe(c.origin, c.plys, c.seaLevel), c.text);
    }
    EXPECT_EQ(cli::Software(), "varnello-cli " + std::string(release::Version));
}

TEST(Describe, NamesWhatShapedAnExport) {
    struct Case {
        const char* name;
        // Filled by position in the cases: refine, heightmap-size, z-scale, scale-to. A refine of
        // 0 and an empty optional add nothing to the text.
        cli::ExportShaping shaping;
        std::string text;
    };
    const std::string landscape = Varnello + " landscape: plys 8, seed 42, sea level 100";
    // "units mm" comes with scale-to and not with z-scale alone, as the last two cases show.
    // Values are written in short form, so 120.0 reads 120.
    const Case cases[] = {
        // nothing given: the landscape's line alone
        {"plain", {}, landscape},
        {"refined and resampled", {3, 1025, {}, {}}, landscape + "; refine 3, heightmap-size 1025"},
        // the units right after the landscape, then the options with their values as given
        {"sized for printing",
         {0, {}, 2.5, 120.0},
         landscape + "; units mm; z-scale 2.5, scale-to 120"},
        {"stretched in world units", {1, {}, 0.1, {}}, landscape + "; refine 1, z-scale 0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::DescribeExport({42, 100}, 8, 100, c.shaping), c.text);
    }
}

// A line too long for its room loses whole words, the least telling first, each step made by a
// room one byte short of the line before it; nothing is ever cut within a word or a number.
TEST(Describe, ShortensAnExportByWholeWords) {
    const cli::ExportShaping shaping{3, {}, 2.0, 120.0};
    const std::string facts = ": plys 8, seed 42, roughness 0.25, sea level 100";
    const std::string full = Varnello + " landscape" + facts +
                             "; units mm; refine 3, z-scale 2, "
                             "scale-to 120";
    const std::string noLandscape =
        Varnello + facts + "; units mm; refine 3, z-scale 2, scale-to 120";
    const std::string noVersion =
        "Varnello" + facts + "; units mm; refine 3, z-scale 2, scale-to 120";
    const std::string lastOptionGone = "Varnello" + facts + "; units mm; refine 3, z-scale 2";
    const std::string noOptions = "Varnello" + facts + "; units mm";
    const std::string lastFactGone = "Varnello: plys 8, seed 42, roughness 0.25; units mm";
    struct Case {
        const char* name;
        std::size_t bytes;
        std::string text;
    };
    const Case cases[] = {
        {"room for it all: the line as it is", full.size(), full},
        {"a byte short: the word landscape goes", full.size() - 1, noLandscape},
        {"then the version", noLandscape.size() - 1, noVersion},
        {"then the last shaping option", noVersion.size() - 1, lastOptionGone},
        {"every shaping option goes before a fact", noOptions.size(), noOptions},
        {"then the last fact", noOptions.size() - 1, lastFactGone},
        // The depth and the units stay, in whatever room.
        {"no room at all", 0, "Varnello: plys 8; units mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::DescribeExportWithin(c.bytes, {42, 100, 0.25}, 8, 100, shaping), c.text);
    }
    EXPECT_EQ(cli::DescribeExportWithin(0, {std::nullopt, 100}, 5, 900, {}),
              "Varnello from a file: plys 5");
}

// A hand-made document in the form Qt's PDF writer gives: the information dictionary with the
// date first, then the catalogue, then a one-section table and the trailer.
QByteArray SmallPdf(const char* date, int catalogueAt, int tableAt) {
    // The two offsets are given by the caller, not computed, so that a test states the numbers it
    // expects. With a 23-byte date the catalogue starts at 83 and the table at 119: 48 bytes come
    // before the date, and 12 between it and the catalogue, which is 36 bytes long. Padding the
    // catalogue's offset to ten digits keeps its table entry at the 20 bytes the PDF format asks
    // for.
    return QByteArray("%PDF-1.4\n1 0 obj\n<<\n/Creator (x)\n/CreationDate (") + date +
           ")\n>>\nendobj\n2 0 obj\n<<\n/Type /Catalog\n>>\nendobj\n"
           "xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n" +
           QByteArray::number(catalogueAt).rightJustified(10, '0') +
           " 00000 n \ntrailer\n<<\n/Size 3\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" +
           QByteArray::number(tableAt) + " \n%%EOF\n";
}

TEST(PdfDate, ReplacesTheDateAndMovesWhatFollowsIt) {
    // 1700000000 seconds after 1970 began is 2023-11-14 22:13:20 UTC. The catalogue and the
    // table lie after the date; the information dictionary (at 9) before it.
    struct Case {
        const char* name;
        QByteArray pdf;
        QByteArray dated;
    };
    // "D:20261222082227+01'00'" has 23 bytes and "D:20231114221320Z" 17, so what follows moves
    // from 83 to 77 and from 119 to 113. The entry for object 1 stays 9 in both cases.
    const Case cases[] = {
        // A local time with its offset is six bytes longer than the UTC form.
        {"a date with an offset", SmallPdf("D:20261222082227+01'00'", 83, 119),
         SmallPdf("D:20231114221320Z", 77, 113)},
        // A UTC date keeps its length; only the date changes.
        {"a UTC date", SmallPdf("D:20261222072221Z", 77, 113),
         SmallPdf("D:20231114221320Z", 77, 113)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetPdfCreationDate edits its argument in place, so it gets a copy and the case stays as
        // written.
        QByteArray pdf = c.pdf;
        ASSERT_TRUE(cli::SetPdfCreationDate(pdf, 1700000000));
        EXPECT_EQ(pdf, c.dated);
        // Looks at the bytes themselves: the comparison above would also hold if the offsets
        // written in the expected document were wrong.
        EXPECT_EQ(pdf.mid(77, 7), "2 0 obj");
        EXPECT_EQ(pdf.mid(113, 4), "xref");
    }
}

TEST(PdfDate, LeavesADocumentOfAnotherFormAsItIs) {
    const QByteArray good = SmallPdf("D:20261222082227+01'00'", 83, 119);
    QByteArray twoSections = good;
    // Adds a second section, one entry for object 5, behind the three entries of the first.
    twoSections.replace("0000000083 00000 n \n", "0000000083 00000 n \n5 1\n0000000200 00000 n \n");
    QByteArray shortTable = good;
    // The table now announces nine entries but still holds three, so a reader that trusts the
    // count would run into the trailer.
    shortTable.replace("xref\n0 3\n", "xref\n0 9\n");
    struct Case {
        const char* name;
        QByteArray pdf;
    };
    // Each case breaks one thing the function needs to find or read. Since replace works in place,
    // the cases that call it do so on a copy of the good document.
    const Case cases[] = {
        {"no creation date", QByteArray(good).replace("/CreationDate", "/ModDate")},
        {"no table", good.left(good.indexOf("xref"))},
        {"a table of two sections", twoSections},
        {"more entries than the table holds", shortTable},
        {"an offset that is not a number", QByteArray(good).replace("0000000083", "00000000x3")},
        {"no start of the table", QByteArray(good).replace("startxref", "startref")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray pdf = c.pdf;
        EXPECT_FALSE(cli::SetPdfCreationDate(pdf, 1700000000));
        // A refusal must leave the bytes untouched. In the cases with a broken table the date
        // itself could be found, so it must not be replaced before the table has proved readable.
        EXPECT_EQ(pdf, c.pdf);
    }
}

TEST(PdfDate, SourceDateEpochIsAWholeNumberOfSeconds) {
    struct Case {
        const char* value;  // nullptr: not set
        bool good;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {nullptr, true, std::nullopt},          // not set: the clock's date stays
        {"1700000000", true, 1700000000},       // as reproducible builds set it
        {"0", true, 0},                         // 1970 itself
        {"253402300799", true, 253402300799},   // the last second of the year 9999
        {"253402300800", false, std::nullopt},  // a five-digit year
        {"-1", false, std::nullopt},            // before 1970
        {"", false, std::nullopt},              // set but empty
        {"17e8", false, std::nullopt},          // not a whole number
        {"1700000000 ", false, std::nullopt},   // with more after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        // Made anew for each case, so the variable is put back before the next one sets it.
        const EnvironmentGuard epoch("SOURCE_DATE_EPOCH", c.value);
        // Starts with a value that no case expects, so the function has to clear it when the
        // variable is not set; leaving it alone would show up as 12.
        std::optional<std::int64_t> seconds = 12;
        std::string why;
        EXPECT_EQ(cli::SourceDateEpoch(seconds, why), c.good);
        if (c.good) {
            EXPECT_EQ(seconds, c.seconds);
        } else {
            // c.value is not null here: the one case without a value counts as good and takes the
            // other branch.
            EXPECT_EQ(why, "SOURCE_DATE_EPOCH is '" + std::string(c.value) +
                               "', not a whole number of seconds since 1970");
        }
    }
}

// Whether every entry in use of the document's table points at its object.
bool TableFits(const std::string& pdf) {
    // The newline in front keeps the search off the "xref" inside "startxref". The 0 means that
    // the section starts at object 0, so an entry's place in the table is its object number. The
    // pattern is 8 characters long, and the entry count follows it.
    const std::size_t table = pdf.rfind("\nxref\n0 ");
    if (table == std::string::npos) return false;
    std::istringstream in(pdf.substr(table + 8));
    std::size_t count = 0;
    in >> count;
    for (std::size_t object = 0; object < count; ++object) {
        std::size_t offset = 0, generation = 0;
        std::string kind;
        in >> offset >> generation >> kind;
        // An entry marked n is in use and must point at "<number> 0 obj"; the 6 is the length of "
        // 0 obj", so object 12 compares 8 characters. Free entries, marked f, have no object to
        // point at and are passed over.
        if (kind == "n" && pdf.compare(offset, std::to_string(object).size() + 6,
                                       std::to_string(object) + " 0 obj") != 0) {
            return false;
        }
    }
    // The number after the last "startxref", a word of 10 characters with its newline, must be the
    // position of the table itself.
    const std::size_t start = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    return pdf.compare(start, 4, "xref") == 0;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Qt's writer makes the document; the table it ends with and what else it writes are its habits.
TEST(PdfDate, TwoRunsUnderSourceDateEpochGiveTheSameFile) {
    using test_support::QtAssumption;
    using test_support::QtAssumptionTrace;
    TerrainStateGuard guard;
    TempDir dir;
    const EnvironmentGuard epoch("SOURCE_DATE_EPOCH", "1700000000");
    for (const char* name : {"first.pdf", "second.pdf"}) {
        const test_support::CliResult r =
            RunCliWith({"--plys", "4", "--seed", "9", "--mode", "rendered", "--size", "160x120",
                        "-o", (dir / name).string()});
        ASSERT_EQ(r.status, 0) << r.err << QtAssumptionTrace(QtAssumption::PdfTable);
    }
    const std::string first = ReadFile(dir / "first.pdf");
    EXPECT_EQ(first, ReadFile(dir / "second.pdf")) << QtAssumptionTrace(QtAssumption::PdfSameBytes);
    EXPECT_NE(first.find("/CreationDate (D:20231114221320Z)"), std::string::npos)
        << QtAssumptionTrace(QtAssumption::PdfTable);
    // Two runs within one second would not show another date of the clock's.
    EXPECT_EQ(Count(first, "(D:"), 1u) << QtAssumptionTrace(QtAssumption::PdfSameBytes);
    EXPECT_TRUE(TableFits(first)) << QtAssumptionTrace(QtAssumption::PdfTable);
}

// The environment is checked before anything is written, so the landscape file and the mesh
// that come before the picture in a run are not written either.
TEST(PdfDate, ABadSourceDateEpochWritesNoFile) {
    TerrainStateGuard guard;
    TempDir dir;
    const EnvironmentGuard epoch("SOURCE_DATE_EPOCH", "yesterday");
    const fs::path pdf = dir / "hills.pdf";
    const test_support::CliResult r =
        RunCliWith({"--plys", "2", "--seed", "1", "--save", (dir / "hills.vn").string(), "--export",
                    (dir / "hills.stl").string(), "-o", pdf.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "varnello-cli: cannot write " + pdf.string() +
                         ": SOURCE_DATE_EPOCH is 'yesterday', not a whole number of seconds "
                         "since 1970\n");
    EXPECT_TRUE(dir.Entries().empty());
}

// Reads one text entry of a PNG by its key; a key the file does not have gives an empty string,
// which then fails the comparison.
QString PngText(const fs::path& file, const char* key) {
    return QImageReader(QString::fromStdString(file.string())).text(QLatin1String(key));
}

// The text of a PDF string as Qt's writer stores it: UTF-16 after a byte-order mark.
std::string PdfText(const std::string& pdf, const std::string& key) {
    // The 3 added to the key's length below covers the slash, the blank and the opening bracket.
    // The string is taken up to the first closing bracket, so this works for texts without
    // brackets, as those in these tests are.
    const std::size_t begin = pdf.find("/" + key + " (");
    if (begin == std::string::npos) return {};
    const std::size_t from = begin + key.size() + 3;
    const std::string bytes = pdf.substr(from, pdf.find(')', from) - from);
    // The decoder drops the leading byte-order mark by default, so the result can be compared with
    // plain text.
    auto decode = QStringDecoder(QStringDecoder::Utf16BE);
    return QString(decode(QByteArray::fromStdString(bytes))).toStdString();
}

std::string Line(const std::string& text, std::size_t index) {
    std::istringstream lines(text);
    std::string line;
    for (std::size_t k = 0; k <= index; ++k) std::getline(lines, line);
    return line;
}

TEST(Outputs, EachFileCarriesItsDescription) {
    TerrainStateGuard guard;
    TempDir dir;
    const fs::path saved = dir / "hills.vn";
    // The load cases read this file. It is saved at sea level 250 and drawn at 600, so their text
    // must name the level of the run that draws it, not that of the run that made it.
    ASSERT_EQ(
        RunCliWith({"--plys", "3", "--seed", "5", "--sea-level", "250", "--save", saved.string()})
            .status,
        0);
    const std::string generated = Varnello + " landscape: plys 3, seed 5, sea level 250";
    const std::string loaded = Varnello + " landscape from a file: plys 3, sea level 600";
    const std::string software = "varnello-cli " + std::string(release::Version);
    using Extract = std::string (*)(const fs::path&);
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after the landscape's own options
        const char* file;
        // A plain function pointer, so the lambdas in the table cannot capture; each gets the path
        // of the file just written and returns the text to compare.
        Extract extract;
        std::string expected;
    };
    const std::vector<std::string> generate = {"--plys", "3", "--seed", "5", "--sea-level", "250"};
    const std::vector<std::string> load = {"--load", saved.string(), "--sea-level", "600"};
    const Case cases[] = {
        {"STL header", generate, "m.stl",
         [](const fs::path& f) {
             // A binary STL file begins with a header of 80 bytes, here filled up with blanks,
             // which are cut off before comparing. If it held nothing but blanks, npos + 1 would
             // wrap to 0 and give an empty string.
             const std::string header = ReadFile(f).substr(0, 80);
             return header.substr(0, header.find_last_not_of(' ') + 1);
         },
         generated},
        {"OBJ comment", generate, "m.obj", [](const fs::path& f) { return Line(ReadFile(f), 0); },
         "# " + generated},
        {"PLY comment", load, "m.ply", [](const fs::path& f) { return Line(ReadFile(f), 2); },
         "comment " + loaded},
        {"heightmap PNG", generate, "h.png",
         [](const fs::path& f) { return PngText(f, "Description").toStdString(); }, generated},
        {"picture PNG", load, "p.png",
         [](const fs::path& f) { return PngText(f, "Description").toStdString(); }, loaded},
        {"picture PNG's writer", load, "p.png",
         [](const fs::path& f) { return PngText(f, "Software").toStdString(); }, software},
        {"SVG title", generate, "p.svg",
         [](const fs::path& f) {
             const std::string svg = ReadFile(f);
             // Moves past the tag, 7 characters for <title>, so the text runs from there to the
             // closing tag. The description below does the same with 6.
             const std::size_t from = svg.find("<title>") + 7;
             return svg.substr(from, svg.find("</title>") - from);
         },
         generated},
        {"SVG description", generate, "p.svg",
         [](const fs::path& f) {
             const std::string svg = ReadFile(f);
             const std::size_t from = svg.find("<desc>") + 6;
             return svg.substr(from, svg.find("</desc>") - from);
         },
         "Drawn by " + software},
        {"PDF title", load, "p.pdf",
         [](const fs::path& f) { return PdfText(ReadFile(f), "Title"); }, loaded},
        {"PDF creator", generate, "p.pdf",
         [](const fs::path& f) { return PdfText(ReadFile(f), "Creator"); }, software},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.file;
        // The first letter of the file name chooses the option: m for a mesh, h for a heightmap,
        // and anything else is a picture. A new case must keep to this. Cases that share a name,
        // such as p.png, overwrite the earlier file.
        const char* option = c.file[0] == 'm'   ? "--export"
                             : c.file[0] == 'h' ? "--heightmap"
                                                : "-o";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {option, file.string()});
        const test_support::CliResult r = RunCliWith(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(c.extract(file), c.expected);
    }
}

TEST(Outputs, SweepPicturesNameTheSeaLevelTheyShow) {
    TerrainStateGuard guard;
    TempDir dir;
    // The sweep runs from 150 to 250 in steps of 100, which gives two pictures, and %d in the name
    // becomes the sea level. Both show the landscape shaped around 250, so the first needs the
    // long wording with two levels, and the second, where they agree, the short one.
    ASSERT_EQ(RunCliWith({"--plys", "3", "--seed", "5", "--sea-level", "250", "--sweep",
                          "150:250:100", "-o", (dir / "f%d.png").string()})
                  .status,
              0);
    EXPECT_EQ(PngText(dir / "f150.png", "Description").toStdString(),
              Varnello + " landscape: plys 3, seed 5 at sea level 250, drawn at sea level 150");
    EXPECT_EQ(PngText(dir / "f250.png", "Description").toStdString(),
              Varnello + " landscape: plys 3, seed 5, sea level 250");
}

// A file found later: the seed the clock gave, read back from it, makes the same landscape.
TEST(Outputs, TheSeedReadBackMakesTheSameLandscape) {
    TerrainStateGuard guard;
    TempDir dir;
    // No --seed is given, so the run picks one itself, and the two descriptions are the place
    // where this test learns it.
    const test_support::CliResult first =
        RunCliWith({"--plys", "5", "--sea-level", "320", "--export", (dir / "a.stl").string(), "-o",
                    (dir / "a.png").string(), "--save", (dir / "a.vn").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::regex seedIn("seed ([0-9]+), sea level 320");
    std::smatch stl, png;
    // Kept in named strings because the match results point into the searched text and are read
    // further down.
    const std::string header = ReadFile(dir / "a.stl").substr(0, 80);
    const std::string text = PngText(dir / "a.png", "Description").toStdString();
    ASSERT_TRUE(std::regex_search(header, stl, seedIn)) << header;
    ASSERT_TRUE(std::regex_search(text, png, seedIn)) << text;
    // One run has one seed, whichever of its files is asked.
    EXPECT_EQ(stl[1], png[1]);
    ASSERT_EQ(RunCliWith({"--plys", "5", "--sea-level", "320", "--seed", stl[1].str(), "--save",
                          (dir / "again.vn").string()})
                  .status,
              0);
    // The saved files are compared byte for byte, so equal descriptions are not enough: the
    // landscape itself has to come out the same.
    EXPECT_EQ(test_support::ReadBytes(dir / "again.vn"), test_support::ReadBytes(dir / "a.vn"));
}

// A rough landscape's files and --info name its roughness, and what they name makes it again.
TEST(Outputs, TheRoughnessReadBackMakesTheSameLandscape) {
    TerrainStateGuard guard;
    TempDir dir;
    const test_support::CliResult first =
        RunCliWith({"--plys", "5", "--seed", "7", "--roughness", "2.5", "--info", "--save",
                    (dir / "a.vn").string(), "--heightmap", (dir / "h.png").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("\nseed 7\nroughness 2.5\n"), std::string::npos) << first.out;
    EXPECT_NE(ReadFile(dir / "h.json").find("\n  \"seed\": 7,\n  \"roughness\": 2.5,\n"),
              std::string::npos)
        << ReadFile(dir / "h.json");
    const std::string text = PngText(dir / "h.png", "Description").toStdString();
    const std::regex made("plys ([0-9]+), seed ([0-9]+), roughness ([0-9.]+), sea level 100");
    std::smatch got;
    ASSERT_TRUE(std::regex_search(text, got, made)) << text;
    ASSERT_EQ(RunCliWith({"--plys", got[1].str(), "--seed", got[2].str(), "--roughness",
                          got[3].str(), "--save", (dir / "again.vn").string()})
                  .status,
              0);
    EXPECT_EQ(test_support::ReadBytes(dir / "again.vn"), test_support::ReadBytes(dir / "a.vn"));
    // The same seed without it makes other hills.
    ASSERT_EQ(
        RunCliWith({"--plys", "5", "--seed", "7", "--save", (dir / "plain.vn").string()}).status,
        0);
    EXPECT_NE(test_support::ReadBytes(dir / "plain.vn"), test_support::ReadBytes(dir / "a.vn"));
}

}  // namespace

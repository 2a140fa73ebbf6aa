/*
 * Checks that a landscape written to disk and read back is the same, and that a load or save that
 * fails leaves the terrain globals as they were. The tests share those globals (grid, Plys,
 * amplitudes, random sequence), so each one holds a TerrainStateGuard, and its files live in a
 * TempDir that is removed at the end. A typical test generates a seeded landscape, saves it, puts
 * another in the globals, loads the file and compares against the state taken before. Without that
 * second landscape a load that did nothing would pass.
 */
#include <gtest/gtest.h>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/state.h"
#include "tests/support/landscapes.h"
#include "tests/support/random_sequence.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using namespace terrain;
using test_support::ExpectSameLandscape;
using test_support::ExpectUnchanged;
using test_support::GenerateSeeded;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::TerrainStateGuard;
using test_support::WriteBytes;

TEST(LandscapeFile, SizeFollowsDepth) {
    // One depth byte and six bytes per vertex: 3 vertices at depth 1 give 1 + 3 * 6 = 19, and 8385
    // at depth 8 give 50311.
    constexpr std::uint32_t sizes[] = {19, 37, 91, 271, 919, 3367, 12871, 50311};
    TerrainStateGuard guard;
    TempDir dir;
    for (std::uint8_t plys = 1; plys <= 8; ++plys) {
        SCOPED_TRACE(testing::Message() << "plys " << int{plys});
        GenerateSeeded(plys, plys);
        const auto file = dir / "sized.vn";
        ASSERT_TRUE(SaveLandscape(file));
        EXPECT_EQ(std::filesystem::file_size(file), sizes[plys - 1]);
        EXPECT_EQ(LandscapeFileSize(plys), sizes[plys - 1]);
    }
}

// Records are X, Y, Z as little-endian 16-bit values, record 0 being CornerB.
TEST(LandscapeFile, WritesLittleEndianRecordsInGridOrder) {
    TerrainStateGuard guard;
    Plys = 1;
    // Must come before the PutVertex calls: it sizes the grid from Plys, which the corner
    // addresses depend on, and sets the corners itself.
    NewTerrain();
    PutVertex(CornerB, MakeVertex(1, -2, 0x1234));
    PutVertex(CornerA, MakeVertex(-30000, 5000, -1));
    PutVertex(CornerC, MakeVertex(32767, -32768, 256));
    TempDir dir;
    ASSERT_TRUE(SaveLandscape(dir / "one.vn"));
    const std::vector<std::uint8_t> expected = {
        1,                                   // depth
        0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12,  // CornerB
        0xD0, 0x8A, 0x88, 0x13, 0xFF, 0xFF,  // CornerA
        0xFF, 0x7F, 0x00, 0x80, 0x00, 0x01,  // CornerC
    };
    EXPECT_EQ(ReadBytes(dir / "one.vn"), expected);
}

TEST(LandscapeFile, RoundTripGivesTheSameLandscape) {
    TerrainStateGuard guard;
    TempDir dir;
    for (const std::uint8_t plys : {std::uint8_t{1}, std::uint8_t{5}, std::uint8_t{8}}) {
        SCOPED_TRACE(testing::Message() << "plys " << int{plys});
        GenerateSeeded(plys, 99);
        const TerrainState saved = TerrainState::Current();
        ASSERT_TRUE(SaveLandscape(dir / "trip.vn"));
        GenerateSeeded(3, 1);
        FileError error;
        ASSERT_TRUE(LoadLandscape(dir / "trip.vn", &error)) << error.reason;
        // Amplitudes and sea level are left out of the comparison, since the file holds only the
        // depth and the vertices.
        ExpectSameLandscape(saved);
    }
}

// After the detail changes without a new landscape, the file still carries the grid's depth.
TEST(LandscapeFile, SavesTheDepthOfTheGridNotOfPlys) {
    TerrainStateGuard guard;
    TempDir dir;
    GenerateSeeded(4, 5);
    Plys = 7;
    ASSERT_TRUE(SaveLandscape(dir / "detail.vn"));
    const auto bytes = ReadBytes(dir / "detail.vn");
    // 271 is 1 + 45 * 6, the size for depth 4; depth 7 would give 12871.
    ASSERT_EQ(bytes.size(), 271u);
    EXPECT_EQ(bytes[0], 4);
    ASSERT_TRUE(LoadLandscape(dir / "detail.vn"));
    EXPECT_EQ(Plys, 4);
}

TEST(LandscapeFile, ExtraBytesAreIgnored) {
    TerrainStateGuard guard;
    TempDir dir;
    GenerateSeeded(2, 8);
    const TerrainState saved = TerrainState::Current();
    ASSERT_TRUE(SaveLandscape(dir / "long.vn"));
    auto bytes = ReadBytes(dir / "long.vn");
    // Seven bytes are one more than a whole record, so the file is 44 bytes long where depth 2
    // needs 37.
    bytes.insert(bytes.end(), {9, 9, 9, 9, 9, 9, 9});
    WriteBytes(dir / "long.vn", bytes);
    GenerateSeeded(6, 2);
    ASSERT_TRUE(LoadLandscape(dir / "long.vn"));
    ExpectSameLandscape(saved);
}

// Any 16-bit values load as they are, the unset marker included.
TEST(LandscapeFile, TakesAnyVertexValues) {
    TerrainStateGuard guard;
    TempDir dir;
    std::vector<std::uint8_t> bytes = {1,    0xD0, 0x8A, 0xD0, 0x8A, 0xD0, 0x8A, 0xFF, 0x7F, 0xFF,
                                       0x7F, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80};
    WriteBytes(dir / "odd.vn", bytes);
    ASSERT_TRUE(LoadLandscape(dir / "odd.vn"));
    EXPECT_EQ(GetVertex(CornerB), UnsetVertex);
    EXPECT_EQ(GetVertex(CornerA), MakeVertex(32767, 32767, 32767));
    EXPECT_EQ(GetVertex(CornerC), MakeVertex(-32768, -32768, -32768));
}

TEST(LandscapeFile, BrokenFilesChangeNothing) {
    TerrainStateGuard guard;
    TempDir dir;
    GenerateSeeded(5, 3);
    // The mark that follows generation with this seed. Each pass generates with the same seed
    // again, so a load that draws nothing must leave the sequence at this mark.
    const std::uint64_t next = test_support::ReadMark();
    for (const test_support::BrokenLandscape& c : test_support::BrokenLandscapes()) {
        SCOPED_TRACE(c.fault);
        GenerateSeeded(5, 3);
        const TerrainState before = TerrainState::Current();
        WriteBytes(dir / "broken.vn", c.bytes);
        FileError error;
        EXPECT_FALSE(LoadLandscape(dir / "broken.vn", &error));
        EXPECT_EQ(error.reason, c.reason);
        // Compares the amplitudes and sea level too, unlike the check after a successful load. It
        // comes before ReadMark, which moves the sequence on.
        ExpectUnchanged(before);
        EXPECT_EQ(test_support::ReadMark(), next) << "the load drew random numbers";
    }
}

TEST(LandscapeFile, MissingFilesFailWithTheSystemsReason) {
    TerrainStateGuard guard;
    TempDir dir;
    GenerateSeeded(2, 3);
    const TerrainState before = TerrainState::Current();
    FileError error;
    EXPECT_FALSE(LoadLandscape(dir / "absent.vn", &error));
    EXPECT_EQ(error.reason, "cannot open: No such file or directory");
    EXPECT_FALSE(SaveLandscape(dir / "no-folder" / "x.vn", &error));
    EXPECT_EQ(error.reason, "cannot create: No such file or directory");
    ExpectUnchanged(before);
    // The failed save neither made the absent folder nor left a file in the existing one.
    EXPECT_TRUE(dir.Entries().empty());
}

// A save replaces the file whole: the old one stays until the new one is complete.
TEST(LandscapeFile, SaveReplacesAnEarlierFileAndLeavesNoTemporary) {
    TerrainStateGuard guard;
    TempDir dir;
    GenerateSeeded(2, 1);
    ASSERT_TRUE(SaveLandscape(dir / "same.vn"));
    GenerateSeeded(3, 1);
    ASSERT_TRUE(SaveLandscape(dir / "same.vn"));
    // The size for depth 3, 1 + 15 * 6, in place of the 37 bytes of the first save.
    EXPECT_EQ(std::filesystem::file_size(dir / "same.vn"), 91u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"same.vn"});
}

}  // namespace

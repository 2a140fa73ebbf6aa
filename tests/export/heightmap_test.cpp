#include "export/heightmap.h"

#include <gtest/gtest.h>

#include <regex>

#include "terrain/grid.h"
#include "tests/export/hand_grid.h"
#include "tests/support/landscapes.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using exporter::GrayOf;
using terrain::MakeVertex;
using test_support::TerrainStateGuard;

// The sidecar's formula, height = lowest + round((gray - 1) * (highest - lowest) / 65534) with
// halves rounded up, worked in integers.
int HeightOf(int gray, int lowest, int highest) {
    const long long range = static_cast<long long>(highest) - lowest;
    return static_cast<int>(lowest + (2 * (gray - 1) * range + 65534) / (2 * 65534));
}

long long JsonNumber(const std::string& json, const std::string& key) {
    std::smatch m;
    const std::regex pattern("\"" + key + "\": (-?[0-9]+)");
    EXPECT_TRUE(std::regex_search(json, m, pattern)) << key;
    return m.empty() ? 0 : std::stoll(m[1]);
}

TEST(Heightmap, GraysFollowTheHeightsLinearly) {
    struct Case {
        std::int16_t z, lowest, highest;
        std::uint16_t gray;
    };
    constexpr Case cases[] = {
        {-5, -5, 20, 1},      // the lowest is 1, so 0 stays free for outside
        {20, -5, 20, 65535},  // the highest is the top gray
        {10, -5, 20, 39321},  // 15 * 65534 / 25 = 39320.4
        {0, 0, 4, 1},
        {1, 0, 4, 16385},    // 16383.5: halves round up
        {300, 300, 300, 1},  // flat: all 1
        {-32768, -32768, 32767, 1},
        {32767, -32768, 32767, 65535},  // the widest range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.z << " in " << c.lowest << ".." << c.highest);
        EXPECT_EQ(GrayOf(c.z, c.lowest, c.highest), c.gray);
    }
}

// Row I, column J; at 2 plys the raster is 3 x 3 and its lower right triangle lies outside.
TEST(Heightmap, PgmIsTheLatticeRowByRow) {
    TerrainStateGuard guard;
    export_test::SetGrid(2, {MakeVertex(0, 0, 10), MakeVertex(0, 0, 20), MakeVertex(0, 0, 30),
                             MakeVertex(0, 0, 40), MakeVertex(0, 0, 50), MakeVertex(0, 0, 60)});
    const exporter::Heightmap map = exporter::LatticeHeightmap(exporter::RefinedLattice(0, 0));
    EXPECT_EQ(map.side, 3);
    EXPECT_EQ(map.lowest, 10);
    EXPECT_EQ(map.highest, 60);
    // Grays 1 + round(k * 65534 / 5) for k = 0..5: 1, 13108, 26215, 39321, 52428, 65535.
    const std::vector<std::uint16_t> expected{1, 13108, 26215, 39321, 52428, 0, 65535, 0, 0};
    EXPECT_EQ(map.gray, expected);
    const std::string pgm = exporter::PgmBytes(map);
    const std::string header = "P5\n3 3\n65535\n";
    ASSERT_EQ(pgm.size(), header.size() + 18);
    EXPECT_EQ(pgm.substr(0, header.size()), header);
    // 13108 = 0x3334, most significant byte first.
    EXPECT_EQ(static_cast<std::uint8_t>(pgm[header.size() + 2]), 0x33);
    EXPECT_EQ(static_cast<std::uint8_t>(pgm[header.size() + 3]), 0x34);
}

TEST(Heightmap, EveryHeightComesBackThroughTheSidecarsFormula) {
    struct Case {
        std::uint8_t plys;
        std::uint32_t seed;
        const char* why;
    };
    constexpr Case cases[] = {
        {1, 3, "three corners"},
        {5, 8, "a middle depth"},
        {8, 21, "the whole grid"},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test_support::GenerateSeeded(c.plys, c.seed);
        const exporter::Heightmap map = exporter::LatticeHeightmap(exporter::RefinedLattice(0, 0));
        const std::string json = exporter::SidecarJson(map, {c.plys, c.seed, 100, 5000});
        const int lowest = static_cast<int>(JsonNumber(json, "lowest"));
        const int highest = static_cast<int>(JsonNumber(json, "highest"));
        EXPECT_EQ(JsonNumber(json, "plys"), c.plys);
        EXPECT_EQ(JsonNumber(json, "seed"), c.seed);
        EXPECT_EQ(JsonNumber(json, "sea_level"), 100);
        EXPECT_EQ(JsonNumber(json, "world_scale"), 5000);
        EXPECT_NE(json.find("\"exact\": true"), std::string::npos);
        EXPECT_NE(json.find("height = lowest + round((gray - 1) * (highest - lowest) / 65534)"),
                  std::string::npos);
        int wrong = 0;
        for (std::uint16_t i = 0; i <= terrain::GridSize; ++i) {
            for (std::uint16_t j = 0; i + j <= terrain::GridSize; ++j) {
                const int gray = map.gray[std::size_t{i} * map.side + j];
                const auto v =
                    terrain::GetVertex(terrain::MakeAddr(i, j, terrain::GridSize - i - j));
                if (gray == 0 || HeightOf(gray, lowest, highest) != v.Z) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Every range a file can hold up to 65534 comes back exactly; 65535, the one wider range, has a
// height more than there are grays, and the sidecar names the one pair that meets.
TEST(Heightmap, InverseIsExactOverEveryRangeUpTo65534) {
    struct Case {
        int lowest, highest;
    };
    constexpr Case cases[] = {
        {0, 1}, {0, 3}, {-7, 93}, {-32768, 32765}, {-32768, 32766}, {-32767, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowest << ".." << c.highest);
        int wrong = 0;
        for (int z = c.lowest; z <= c.highest; ++z) {
            const auto gray =
                GrayOf(static_cast<std::int16_t>(z), static_cast<std::int16_t>(c.lowest),
                       static_cast<std::int16_t>(c.highest));
            if (HeightOf(gray, c.lowest, c.highest) != z) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
    std::vector<int> wrong;
    for (int z = -32768; z <= 32767; ++z) {
        if (HeightOf(GrayOf(static_cast<std::int16_t>(z), -32768, 32767), -32768, 32767) != z) {
            wrong.push_back(z);
        }
    }
    EXPECT_EQ(wrong, std::vector<int>{-32768 + 32767});

    TerrainStateGuard guard;
    export_test::SetGrid(1,
                         {MakeVertex(0, 0, -32768), MakeVertex(0, 0, 32767), MakeVertex(0, 0, 0)});
    const std::string json = exporter::SidecarJson(
        exporter::LatticeHeightmap(exporter::RefinedLattice(0, 0)), {1, std::nullopt, 100, 5000});
    EXPECT_NE(json.find("\"exact\": false"), std::string::npos);
    EXPECT_NE(json.find("lowest + 32767 and lowest + 32768 share gray 32768"), std::string::npos);
    EXPECT_EQ(json.find("\"seed\""), std::string::npos);  // a loaded landscape has none
}

}  // namespace

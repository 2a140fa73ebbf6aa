#include "export/heightmap.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <regex>
#include <span>

#include "export/png.h"
#include "terrain/grid.h"
#include "tests/export/hand_grid.h"
#include "tests/export/stream_log.h"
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

// A real number of the sidecar, or the i-th of a list of them.
double JsonReal(const std::string& json, const std::string& key, int i = -1) {
    std::smatch m;
    const std::string number = "(-?[0-9]+(?:\\.[0-9]+)?)";
    const std::regex pattern("\"" + key +
                             "\": " + (i < 0 ? number : "\\[" + number + ", " + number + "\\]"));
    EXPECT_TRUE(std::regex_search(json, m, pattern)) << key;
    return m.empty() ? 0 : std::stod(m[i < 0 ? 1 : 1 + i]);
}

// height = offset + scale * gray, with the sidecar's offset and scale, read once.
struct Decoding {
    double offset, scale;

    explicit Decoding(const std::string& json)
        : offset(JsonReal(json, "offset")), scale(JsonReal(json, "scale")) {}
    double operator()(std::uint16_t gray) const { return offset + scale * gray; }
};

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
    export_test::StreamLog log;
    ASSERT_TRUE(exporter::WritePgm(map, log.Output()));
    const std::string& pgm = log.bytes;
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

// Refined heights are real: offset + scale * gray gives each back within half a gray step, and
// every landscape vertex is where it was.
TEST(Heightmap, RefinedLatticeDecodesThroughOffsetAndScale) {
    TerrainStateGuard guard;
    test_support::GenerateSeeded(6, 12);
    const exporter::RefinedLattice lattice(3, 5);
    const exporter::Heightmap map = exporter::LatticeHeightmap(lattice);
    ASSERT_EQ(map.side, 32 * 8 + 1);
    const std::string json = exporter::SidecarJson(map, {6, 12, 100, 5000, 3});
    EXPECT_EQ(JsonNumber(json, "refine"), 3);
    EXPECT_EQ(JsonNumber(json, "nodata"), 0);
    EXPECT_NE(json.find("\"exact\": false"), std::string::npos);
    EXPECT_NE(json.find("\"layout\": \"lattice\""), std::string::npos);
    EXPECT_NE(json.find("\"cell_size\": null"), std::string::npos);
    const Decoding decoded(json);
    const double step = decoded.scale;
    EXPECT_DOUBLE_EQ(step, (map.highest - map.lowest) / 65534);
    int far = 0, landscapeFar = 0;
    for (std::uint32_t i = 0; i <= lattice.Side(); ++i) {
        for (std::uint32_t j = 0; i + j <= lattice.Side(); ++j) {
            const std::uint16_t gray = map.gray[std::size_t{i} * map.side + j];
            const bool isFar = gray == 0 || std::abs(decoded(gray) - lattice.Z(i, j)) > step;
            far += isFar ? 1 : 0;
            if (i % 8 == 0 && j % 8 == 0) {
                const auto v = terrain::GetVertex(terrain::MakeAddr(
                    static_cast<std::int32_t>(i / 8), static_cast<std::int32_t>(j / 8),
                    terrain::GridSize - static_cast<std::int32_t>((i + j) / 8)));
                landscapeFar += gray == 0 || std::abs(decoded(gray) - v.Z) > step ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(far, 0);
    EXPECT_EQ(landscapeFar, 0);
}

// A plane z = 100 + x + 2y over the right triangle B (0, 0), A (1000, 0), C (0, 1000) on 10 x 10
// cells of 100: centre (row r, column k) lies at X = 50 + 100 k, Y = 950 - 100 r, inside when
// k <= r (the centres on the long side included), so 45 cells are nodata. Each cell decodes to
// the plane's height at its centre.
TEST(Heightmap, GroundCellsHoldTheSurfaceUnderTheirCentres) {
    TerrainStateGuard guard;
    export_test::SetGrid(
        1, {MakeVertex(0, 0, 100), MakeVertex(1000, 0, 1100), MakeVertex(0, 1000, 2100)});
    const auto map = exporter::GroundHeightmap(exporter::RefinedLattice(0, 0), 10);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->side, 10);
    EXPECT_EQ(map->lowest, 100);
    EXPECT_EQ(map->highest, 2100);
    const std::string json = exporter::SidecarJson(*map, {1, std::nullopt, 100, 5000});
    EXPECT_EQ(JsonReal(json, "cell_size"), 100);
    EXPECT_EQ(JsonReal(json, "origin", 0), 50);
    EXPECT_EQ(JsonReal(json, "origin", 1), 950);
    EXPECT_NE(json.find("\"layout\": \"ground\""), std::string::npos);
    const Decoding decoded(json);
    const double step = decoded.scale;
    int nodata = 0, wrong = 0;
    for (int r = 0; r < 10; ++r) {
        for (int k = 0; k < 10; ++k) {
            const std::uint16_t gray = map->gray[static_cast<std::size_t>(r * 10 + k)];
            if ((gray == 0) != (k > r)) ++wrong;
            if (gray == 0) {
                ++nodata;
                continue;
            }
            const double x = 50 + 100 * k, y = 950 - 100 * r;
            if (std::abs(decoded(gray) - (100 + x + 2 * y)) > step / 2 + 1e-9) ++wrong;
        }
    }
    EXPECT_EQ(nodata, 45);
    EXPECT_EQ(wrong, 0);
}

// The generated ground is the 60-degree triangle A (2687, 7), B (4566, 3908), C (248, 3585): its
// area, half the cross product 16237601, over the square of its longer span 4318 (X; Y spans
// 3901) leaves 56.46 % of the cells empty. Refinement changes the heights, not the ground.
TEST(Heightmap, GroundOfTheTriangleIsAboutFiftySixAndAHalfPercentNodata) {
    TerrainStateGuard guard;
    test_support::GenerateSeeded(8, 42);
    const auto map = exporter::GroundHeightmap(exporter::RefinedLattice(0, 0), 1025);
    const auto refined = exporter::GroundHeightmap(exporter::RefinedLattice(2, 7), 1025);
    ASSERT_TRUE(map && refined);
    const std::size_t nodata = static_cast<std::size_t>(std::ranges::count(map->gray, 0));
    EXPECT_NEAR(static_cast<double>(nodata) / (1025.0 * 1025.0), 1 - 8118800.5 / (4318.0 * 4318.0),
                0.005);
    EXPECT_DOUBLE_EQ(map->cellSize, 4318.0 / 1025);
    EXPECT_DOUBLE_EQ(map->origin[0], 248 + 4318.0 / 2050);
    EXPECT_DOUBLE_EQ(map->origin[1], 7 + 4318 - 4318.0 / 2050);
    int masks = 0;
    for (std::size_t k = 0; k < map->gray.size(); ++k) {
        masks += (map->gray[k] == 0) != (refined->gray[k] == 0) ? 1 : 0;
    }
    EXPECT_EQ(masks, 0);
    const std::string json = exporter::SidecarJson(*map, {8, 42, 100, 5000, 0, 120.0});
    EXPECT_DOUBLE_EQ(JsonReal(json, "cell_size_mm"), 120.0 / 1025);
}

// Facets that overlap, as a file made by hand may hold, leave each cell to the later of them in
// the grid's order. At 2 plys the up facet B (0, 0), (4, 0), (0, 4), flat at 0, comes first and
// the down facet (1, 1, 300), (0, 4, 0), (4, 0, 0) after it, inside it; the other two facets have
// no area. On 4 x 4 cells of 1 the down facet, z = 150 (4 - x - y), holds the centres with
// x + y <= 4, 3x + y >= 4 and x + 3y >= 4: on its long edge it gives 0 like the flat one, and
// 150 (gray 32768) at the three centres one step inside, which the first facet would leave at 1.
TEST(Heightmap, OverlappingFacetsLeaveEachCellToTheLaterInTheGridsOrder) {
    TerrainStateGuard guard;
    export_test::SetGrid(2, {MakeVertex(0, 0, 0), MakeVertex(0, 4, 0), MakeVertex(0, 4, 0),
                             MakeVertex(4, 0, 0), MakeVertex(1, 1, 300), MakeVertex(4, 0, 0)});
    const auto map = exporter::GroundHeightmap(exporter::RefinedLattice(0, 0), 4);
    ASSERT_TRUE(map.has_value());
    const std::vector<std::uint16_t> expected{
        1,     0,     0,     0,  // (0.5, 3.5) on the long edge
        32768, 1,     0,     0,  //
        1,     32768, 1,     0,  // (0.5, 1.5) in the flat facet alone
        1,     1,     32768, 1,
    };
    EXPECT_EQ(map->gray, expected);
}

// Every vertex of 3 plys at one of the corners (0, 0), (8, 0), (0, 8), taken in turn along the
// rows and columns, so that all 16 facets, up and down, cover the same ground triangle. The last
// facet in the grid's order, the up facet of (3, 0), (4, 0), (3, 1), has its corners at heights
// 0, 800 and 1600, z = 100 x + 200 y; every other vertex lies at the 16-bit limits. Each of the
// 36 centres with x + y <= 8 holds that plane, in the grays of the widest range.
TEST(Heightmap, FacetsOverTheWholeGroundLeaveItToTheLast) {
    TerrainStateGuard guard;
    test_support::PutFacetsOverTheWholeGround(3, {{{0, 0}, {8, 0}, {0, 8}}});
    terrain::PutVertex(terrain::MakeAddr(3, 0, 1), MakeVertex(0, 0, 0));
    terrain::PutVertex(terrain::MakeAddr(4, 0, 0), MakeVertex(8, 0, 800));
    terrain::PutVertex(terrain::MakeAddr(3, 1, 0), MakeVertex(0, 8, 1600));
    const auto map = exporter::GroundHeightmap(exporter::RefinedLattice(0, 0), 8);
    ASSERT_TRUE(map.has_value());
    ASSERT_EQ(map->lowest, -32768);
    ASSERT_EQ(map->highest, 32767);
    int wrong = 0;
    for (int r = 0; r < 8; ++r) {
        for (int k = 0; k < 8; ++k) {
            const double z = 100 * (k + 0.5) + 200 * (7.5 - r);
            const std::uint16_t expected = k <= r ? GrayOf(z, -32768, 32767) : 0;
            if (map->gray[static_cast<std::size_t>(r * 8 + k)] != expected) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Files may hold any 16-bit coordinates and heights; the resampling and the writing of each map
// must stay within their arithmetic (scripts/sanitize.sh runs this under UBSan). A sliver along
// the bottom of the widest ground, B (-32768, -32768), A (32767, -32768), C (-32768, -32760), on
// the most cells: only the bottom row's centres, 4 units up, lie in it, those with X up to 3.6,
// the first 4097 of 8193 (8 units apart). Then every facet of 8 plys over the whole ground at the
// limits, refined, on few cells and as its lattice, each map written and read back.
TEST(Heightmap, LandscapesAtTheLimitsResampleAndWrite) {
    TerrainStateGuard guard;
    export_test::SetGrid(1, {MakeVertex(-32768, -32768, -32768), MakeVertex(32767, -32768, 32767),
                             MakeVertex(-32768, -32760, 0)});
    const auto sliver =
        exporter::GroundHeightmap(exporter::RefinedLattice(0, 0), exporter::MaxGroundCells);
    ASSERT_TRUE(sliver.has_value());
    const std::span<const std::uint16_t> bottom =
        std::span(sliver->gray).last(exporter::MaxGroundCells);
    // Above the bottom row every cell is empty.
    EXPECT_EQ(std::ranges::count(sliver->gray, 0),
              std::ranges::count(bottom, 0) + sliver->gray.size() - bottom.size());
    EXPECT_EQ(std::ranges::count(bottom.first(4097), 0), 0);
    EXPECT_EQ(std::ranges::count(bottom, 0), exporter::MaxGroundCells - 4097);

    test_support::PutFacetsOverTheWholeGround(8, test_support::GroundLimits);
    const exporter::RefinedLattice lattice(2, exporter::LandscapeHash());
    const auto ground = exporter::GroundHeightmap(lattice, 64);
    ASSERT_TRUE(ground.has_value());
    for (const exporter::Heightmap& map : {*ground, exporter::LatticeHeightmap(lattice)}) {
        SCOPED_TRACE(map.layout == exporter::Layout::Ground ? "ground" : "lattice");
        std::string png;
        std::string why;
        const exporter::PngOutput output{[&png](std::string_view piece) {
            png.append(piece);
            return true;
        }};
        ASSERT_TRUE(exporter::WriteGrayPng(map.gray, map.side, {}, output, why)) << why;
        const QImage decoded = QImage::fromData(QByteArray::fromStdString(png), "PNG");
        ASSERT_EQ(decoded.size(), QSize(map.side, map.side));
        int wrong = 0;
        for (int y = 0; y < map.side; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(decoded.constScanLine(y));
            for (int x = 0; x < map.side; ++x) {
                wrong += row[x] != map.gray[static_cast<std::size_t>(y * map.side + x)] ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The plane z = 100 + x + 2y over B (0, 0), A (1000, 0), C (0, 1000) again: the largest square
// inside is [0, 500] x [0, 500], on 10 x 10 cells of 50 whose centres lie at X = 25 + 50 k,
// Y = 475 - 50 r. A file may move its vertices off the corners' triangle; at 2 plys, the midpoint
// of the long side pulled in to (300, 300) leaves the square's upper right corner outside every
// facet, yet each cell has the lattice's height at its place between the corners: the plane's
// own, for the heights follow it.
TEST(Heightmap, SquareTileIsTerrainInEveryCell) {
    struct Case {
        bool pulledIn;
        const char* why;
    };
    constexpr Case cases[] = {
        {false, "the facets tile the triangle"},
        {true, "a vertex leaves the triangle's edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TerrainStateGuard guard;
        const auto plane = [](std::int16_t x, std::int16_t y) {
            return static_cast<std::int16_t>(100 + x + 2 * y);
        };
        // In grid order B, (B + A) / 2, A, (B + C) / 2, (A + C) / 2, C, with the heights of the
        // plane at the vertices' places in the triangle.
        export_test::SetGrid(
            2, {MakeVertex(0, 0, plane(0, 0)), MakeVertex(500, 0, plane(500, 0)),
                MakeVertex(1000, 0, plane(1000, 0)), MakeVertex(0, 500, plane(0, 500)),
                c.pulledIn ? MakeVertex(300, 300, plane(500, 500))
                           : MakeVertex(500, 500, plane(500, 500)),
                MakeVertex(0, 1000, plane(0, 1000))});
        const auto map = exporter::SquareHeightmap(exporter::RefinedLattice(0, 0), 10);
        ASSERT_TRUE(map.has_value());
        EXPECT_EQ(map->cellSize, 50);
        EXPECT_EQ(map->origin[0], 25);
        EXPECT_EQ(map->origin[1], 475);
        EXPECT_EQ(map->cellsAcrossGround, 20);  // the ground's 1000 over cells of 50
        const std::string json = exporter::SidecarJson(*map, {2, std::nullopt, 100, 5000});
        EXPECT_NE(json.find("\"area\": \"square\",\n  \"fill\": null,"), std::string::npos);
        EXPECT_NE(json.find("\"nodata\": null,"), std::string::npos);
        const Decoding decoded(json);
        int wrong = 0;
        for (int r = 0; r < 10; ++r) {
            for (int k = 0; k < 10; ++k) {
                const std::uint16_t gray = map->gray[static_cast<std::size_t>(r * 10 + k)];
                const double x = 25 + 50 * k, y = 475 - 50 * r;
                if (gray == 0 ||
                    std::abs(decoded(gray) - (100 + x + 2 * y)) > decoded.scale / 2 + 1e-9) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The generated ground's largest square, 1975.6176 units a side (worked apart from our code in
// exact fractions, over every choice of the square's corners that touch the three edges), is 469
// of the 1025 cells that span the whole ground's 4318 units.
// None of its cells is empty, refined or not, and every height decodes within the surface's
// range.
TEST(Heightmap, SquareTileOfTheGeneratedGroundHasNoNodata) {
    TerrainStateGuard guard;
    test_support::GenerateSeeded(8, 42);
    for (const std::uint8_t refine : {std::uint8_t{0}, std::uint8_t{2}}) {
        SCOPED_TRACE(testing::Message() << "refine " << int{refine});
        const exporter::RefinedLattice lattice(refine, 7);
        const auto map = exporter::SquareHeightmap(lattice, 1025);
        ASSERT_TRUE(map.has_value());
        EXPECT_NEAR(map->cellSize * 1025, 1975.6176, 1e-4);
        EXPECT_NEAR(1025 * 1025 / map->cellsAcrossGround, 469, 0.5);
        EXPECT_EQ(std::ranges::count(map->gray, 0), 0);
        const Decoding decoded(exporter::SidecarJson(*map, {8, 42, 100, 5000, refine}));
        const auto [low, high] = std::ranges::minmax(map->gray);
        EXPECT_GE(decoded(low), lattice.Lowest() - decoded.scale / 2);
        EXPECT_LE(decoded(high), lattice.Highest() + decoded.scale / 2);
    }
}

// On the plane's 10 x 10 cells the 45 outside the triangle take the fill, the 55 inside keep
// their grays. The sea's gray is 1 + round((sea - 100) * 65534 / 2000), within the range.
TEST(Heightmap, EachFillGivesItsGrayOutsideTheTriangle) {
    struct Case {
        exporter::OutsideFill fill;
        double seaLevel;
        std::uint16_t gray;
        const char* name;  // as the sidecar names it
    };
    constexpr Case cases[] = {
        {exporter::OutsideFill::Nodata, 600, 0, nullptr},   // the default: no key at all
        {exporter::OutsideFill::Lowest, 600, 1, "lowest"},  // the lowest height
        {exporter::OutsideFill::Sea, 600, 16385, "sea"},    // 16383.5, rounded up
        {exporter::OutsideFill::Sea, 100, 1, "sea"},        // at the lowest height
        {exporter::OutsideFill::Sea, 50, 1, "sea"},         // below the whole surface
        {exporter::OutsideFill::Sea, 3000, 65535, "sea"},   // above it
    };
    TerrainStateGuard guard;
    const exporter::Heightmap plain = export_test::PlaneGround();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sea level " << c.seaLevel << ", gray " << c.gray);
        exporter::Heightmap map = plain;
        exporter::FillOutside(map, c.fill, c.seaLevel);
        int wrong = 0;
        for (std::size_t k = 0; k < map.gray.size(); ++k) {
            const bool outside = k % 10 > k / 10;
            if (map.gray[k] != (outside ? c.gray : plain.gray[k])) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        const std::string json = exporter::SidecarJson(map, {1, std::nullopt, 100, 5000});
        if (c.name) {
            EXPECT_NE(
                json.find("\"area\": \"triangle\",\n  \"fill\": \"" + std::string(c.name) + "\","),
                std::string::npos);
            EXPECT_NE(json.find("\"nodata\": null,"), std::string::npos);
        } else {
            EXPECT_EQ(json, exporter::SidecarJson(plain, {1, std::nullopt, 100, 5000}));
            EXPECT_EQ(json.find("\"area\""), std::string::npos);
        }
    }
}

TEST(Heightmap, GroundWithoutExtentHasNoCells) {
    TerrainStateGuard guard;
    export_test::SetGrid(1, {MakeVertex(5, 5, 1), MakeVertex(5, 5, 2), MakeVertex(5, 5, 3)});
    EXPECT_FALSE(exporter::GroundHeightmap(exporter::RefinedLattice(0, 0), 16).has_value());
}

// The same grays as the PGM, least significant byte first, and nothing else.
TEST(Heightmap, R16IsTheGraysLittleEndian) {
    const exporter::Heightmap map{
        2, {1, 0x3334, 0, 65535}, 0, 1, exporter::Layout::Lattice, 0, {0, 0}, true};
    export_test::StreamLog log;
    ASSERT_TRUE(exporter::WriteR16(map, log.Output()));
    EXPECT_EQ(log.bytes, std::string("\x01\x00\x34\x33\x00\x00\xFF\xFF", 8));
}

}  // namespace

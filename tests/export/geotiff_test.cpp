#include "export/geotiff.h"

#include <gtest/gtest.h>

#include <cmath>

#include "export/refine.h"
#include "files/safe_file.h"
#include "tests/export/fixture_bytes.h"
#include "tests/export/geotiff_reader.h"
#include "tests/export/hand_grid.h"
#include "tests/export/stream_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using test_support::TerrainStateGuard;

// The GeoTIFF of the map with its cells outside the triangle filled as asked; empty, with a
// failure, when it cannot be written.
std::string WrittenGeoTiff(exporter::Heightmap map, exporter::OutsideFill fill,
                           const exporter::GeoTiffFacts& facts) {
    exporter::FillOutside(map, fill, 100);
    export_test::StreamLog log;
    std::string why;
    if (!exporter::WriteGeoTiff(map, facts, log.Output(), why)) ADD_FAILURE() << why;
    return log.bytes;
}

// The plane's ground (export_test::PlaneGround), its first cell's corner at X 0, Y 1000: heights
// are within half a gray step, 2000 / 131068, of the plane's; in millimetres they and the places
// are 0.12 of those.
TEST(GeoTiff, ReadsBackWithHeightsNodataAndPlacement) {
    struct Case {
        exporter::OutsideFill fill;
        std::optional<double> millimetresPerUnit;
        double outside;  // the height outside the triangle, in the file's units; NaN for nodata
        int linearUnits;
        const char* why;
    };
    const Case cases[] = {
        {exporter::OutsideFill::Nodata, {}, NAN, 9001, "nodata declared, metre-like world units"},
        {exporter::OutsideFill::Lowest, {}, 100, 9001, "filled with the lowest: no nodata"},
        {exporter::OutsideFill::Nodata, 0.12, NAN, 1025, "millimetres, EPSG's unit 1025"},
    };
    TerrainStateGuard guard;
    const exporter::Heightmap plain = export_test::PlaneGround();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string bytes =
            WrittenGeoTiff(plain, c.fill, {"a plane", "varnello-cli test", c.millimetresPerUnit});
        const test_support::TempDir dir;
        files::WriteError error;
        ASSERT_TRUE(files::WriteWhole(dir / "plane.tif", bytes, error));
        const auto read = export_test::ReadGeoTiff(dir / "plane.tif");
        ASSERT_TRUE(read.has_value());
        const double unit = c.millimetresPerUnit.value_or(1);
        EXPECT_EQ(read->width, 10u);
        EXPECT_EQ(read->height, 10u);
        EXPECT_EQ(read->bitsPerSample, 32);
        EXPECT_EQ(read->sampleFormat, SAMPLEFORMAT_IEEEFP);
        EXPECT_EQ(read->description, "a plane");
        EXPECT_EQ(read->software, "varnello-cli test");
        EXPECT_EQ(read->pixelScale, (std::vector<double>{100 * unit, 100 * unit, 0}));
        EXPECT_EQ(read->tiepoint, (std::vector<double>{0, 0, 0, 0, 1000 * unit, 0}));
        EXPECT_EQ(read->modelType, 32767);  // user-defined: a local engineering system
        EXPECT_EQ(read->rasterType, 1);     // pixels are areas
        EXPECT_EQ(read->linearUnits, c.linearUnits);
        EXPECT_NE(read->citation.find(c.millimetresPerUnit ? "millimetres" : "world units"),
                  std::string::npos)
            << read->citation;
        EXPECT_EQ(read->nodata.has_value(), std::isnan(c.outside));
        if (read->nodata) {
            EXPECT_EQ(std::stod(*read->nodata), -3.4028234663852886e38);
        }
        int wrong = 0;
        for (int r = 0; r < 10; ++r) {
            for (int k = 0; k < 10; ++k) {
                const double height = read->heights[static_cast<std::size_t>(r * 10 + k)];
                const double plane = (100 + (50 + 100 * k) + 2 * (950 - 100 * r)) * unit;
                const double expected = k <= r                  ? plane
                                        : std::isnan(c.outside) ? exporter::GeoTiffNodata
                                                                : c.outside;
                if (std::abs(height - expected) > (2000 / 131068.0 + 1e-3) * unit) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A generated 3-ply landscape's ground on 64 cells.
exporter::Heightmap GeneratedGround() {
    export_test::Generated(3, 2, 100);
    return *exporter::GroundHeightmap(exporter::RefinedLattice(0, 0), 64);
}

// The files the writer gives, kept in fixtures/, byte for byte: the tags, their order and the
// places of their data, the key directory and its texts, and the strips.
TEST(GeoTiff, WritesTheFixturesBytes) {
    struct Case {
        const char* file;
        exporter::Heightmap (*ground)();
        exporter::OutsideFill fill;
        std::optional<double> millimetresPerUnit;
    };
    const Case cases[] = {
        // nodata declared, world units as metres: one strip
        {"plane-nodata.tif", export_test::PlaneGround, exporter::OutsideFill::Nodata, {}},
        // filled outside: no nodata tag, one tag fewer
        {"plane-lowest.tif", export_test::PlaneGround, exporter::OutsideFill::Lowest, {}},
        // millimetres: the other citation and unit, scaled places
        {"plane-millimetres.tif", export_test::PlaneGround, exporter::OutsideFill::Nodata, 0.12},
        // rows of 256 bytes, two strips of 32: their offsets and counts become arrays of data
        {"plys-3-64-cells.tif", GeneratedGround, exporter::OutsideFill::Nodata, {}},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        export_test::ExpectSameBytes(
            WrittenGeoTiff(c.ground(), c.fill,
                           {"fixture", "varnello-cli fixture", c.millimetresPerUnit}),
            c.file);
    }
}

}  // namespace

#include "export/solid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "tests/export/hand_grid.h"
#include "tests/export/solid_checks.h"
#include "tests/support/landscapes.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using export_test::ExpectClosedSolid;
using export_test::Mesh;
using export_test::SetGrid;
using export_test::SolidMesh;
using exporter::MeshPoint;
using exporter::Part;
using terrain::MakeVertex;
using test_support::TerrainStateGuard;

std::set<std::tuple<int, int, int>> PointsOf(const Mesh& mesh, Part part) {
    std::set<std::tuple<int, int, int>> points;
    for (const export_test::MeshTriangle& t : mesh.triangles) {
        if (t.part != part) continue;
        for (const std::uint32_t c : t.corners) {
            points.insert({mesh.points[c].X, mesh.points[c].Y, mesh.points[c].Z});
        }
    }
    return points;
}

std::size_t CountOf(const Mesh& mesh, Part part) {
    return static_cast<std::size_t>(
        std::ranges::count(mesh.triangles, part, &export_test::MeshTriangle::part));
}

TEST(Solid, IsClosedAtEveryDepthAndSeaLevel) {
    struct Case {
        std::uint8_t plys, depth;
        std::uint32_t seed;
        std::uint16_t seaLevel;
        std::int32_t baseDepth;
    };
    constexpr Case cases[] = {
        {1, 1, 5, 100, 200},   // a single facet and its three walls
        {2, 2, 9, 100, 200},   // the first subdivision
        {3, 3, 11, 0, 1},      // the thinnest base there is
        {5, 5, 42, 100, 200},  // coastlines across many facets
        {8, 8, 7, 100, 200},   // the whole capacity of the grid
        {8, 8, 7, 1500, 200},  // mostly sea, many small islands
        {8, 8, 7, 5000, 200},  // everything under water: one flat sea on a block
        {6, 3, 3, 100, 50},    // a loaded landscape drawn at a coarser depth
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plys " << int(c.plys) << " depth " << int(c.depth)
                                        << " sea level " << c.seaLevel);
        terrain::SeaLevel = 100;
        test_support::GenerateSeeded(c.plys, c.seed);
        terrain::SeaLevel = c.seaLevel;
        const Mesh mesh = SolidMesh(c.depth, {c.baseDepth});
        ExpectClosedSolid(mesh);
        // The base lies baseDepth under the lowest point of land or water.
        auto surface = PointsOf(mesh, Part::Land);
        surface.merge(PointsOf(mesh, Part::Water));
        ASSERT_FALSE(surface.empty());
        const int lowestSurface = std::get<2>(
            *std::ranges::min_element(surface, {}, [](const auto& p) { return std::get<2>(p); }));
        EXPECT_EQ(std::ranges::min(mesh.points, {}, &MeshPoint::Z).Z, lowestSurface - c.baseDepth);
    }
}

// One dry facet on a block: 1 surface triangle, two per wall, three for the base fan; its volume
// is the ground area 500000 times the 200 units from the surface at 300 down to the base at 100.
TEST(Solid, HandMadeBlockHasTheRightVolumeEitherWayRound) {
    struct Case {
        terrain::TVertex b, a, c;
        const char* why;
    };
    const Case cases[] = {
        {MakeVertex(1000, 0, 300), MakeVertex(0, 0, 300), MakeVertex(0, 1000, 300),
         "A, B, C anticlockwise"},
        {MakeVertex(0, 1000, 300), MakeVertex(0, 0, 300), MakeVertex(1000, 0, 300),
         "A, B, C clockwise"},
    };
    TerrainStateGuard guard;
    terrain::SeaLevel = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetGrid(1, {c.b, c.a, c.c});
        const Mesh mesh = SolidMesh(1, {exporter::DefaultBaseDepth});
        ExpectClosedSolid(mesh);
        EXPECT_EQ(mesh.triangles.size(), 10u);
        EXPECT_EQ(CountOf(mesh, Part::Land), 1u);
        EXPECT_DOUBLE_EQ(export_test::SixTimesVolume(mesh), 6.0 * 500000 * 200);
    }
}

// The crossings of the worked example: wet (0,0,0) toward dry (100,50,200) crosses at
// (50,25,100), toward dry (0,100,200) at (0,50,100).
TEST(Solid, SurfaceIsSplitAtThePicturesCoastline) {
    TerrainStateGuard guard;
    terrain::SeaLevel = 100;
    SetGrid(1, {MakeVertex(100, 50, 200), MakeVertex(0, 0, 0), MakeVertex(0, 100, 200)});
    const Mesh mesh = SolidMesh(1, {exporter::DefaultBaseDepth});
    ExpectClosedSolid(mesh);
    using P = std::tuple<int, int, int>;
    EXPECT_EQ(PointsOf(mesh, Part::Water), (std::set<P>{{0, 0, 100}, {50, 25, 100}, {0, 50, 100}}));
    EXPECT_EQ(PointsOf(mesh, Part::Land),
              (std::set<P>{{50, 25, 100}, {100, 50, 200}, {0, 100, 200}, {0, 50, 100}}));
    EXPECT_EQ(CountOf(mesh, Part::Water), 1u);
    EXPECT_EQ(CountOf(mesh, Part::Land), 2u);
}

// A corner 1 below the sea with long edges: the crossings land 1 and 2 units from it on one
// line, so the water piece has three distinct corners and no area. Dropping it alone would leave
// a crack along the coast and the front wall; the wall is split at the middle point instead.
TEST(Solid, WaterSliverBesideTheCoastLeavesNoCrack) {
    TerrainStateGuard guard;
    terrain::SeaLevel = 100;
    SetGrid(1, {MakeVertex(1000, 0, 1099), MakeVertex(0, 0, 99), MakeVertex(2000, 999, 1099)});
    const Mesh mesh = SolidMesh(1, {exporter::DefaultBaseDepth});
    ExpectClosedSolid(mesh);
    EXPECT_EQ(CountOf(mesh, Part::Water), 0u);
    EXPECT_EQ(PointsOf(mesh, Part::Wall).count({1, 0, 100}), 1u);
}

// A 3-ply landscape over the widest ground a file can hold, corners 65535 apart, whose heights
// swing from one 16-bit limit to the other between neighbours. Its edges stay within the 32767
// units the picture's 16-bit coastline steps can take.
void LandscapeAtTheLimits() {
    terrain::Plys = 3;
    terrain::NewTerrain();
    std::size_t k = 0;
    for (std::int32_t i = 0; i <= 4; ++i) {
        for (std::int32_t j = 0; i + j <= 4; ++j) {
            terrain::VertexGrid[k++] =
                MakeVertex(static_cast<std::int16_t>(-32768 + j * 65535 / 4),
                           static_cast<std::int16_t>(-32768 + i * 65535 / 4),
                           static_cast<std::int16_t>((i + j) % 2 == 0 ? -32768 : 32767));
        }
    }
}

// Its corners, with the middles of their sides 32768 away, so the picture's coastline steps wrap
// and put coastline points outside their edges, where facets overlap.
void WrappingLandscape() {
    SetGrid(2, {MakeVertex(-32768, -32768, -32768), MakeVertex(0, -32768, 32767),
                MakeVertex(32767, -32768, -32768), MakeVertex(-32768, 0, 32767),
                MakeVertex(0, 0, -32768), MakeVertex(-32768, 32767, 32767)});
}

// A file may hold any 16-bit coordinates and heights. Under the deepest base and the largest
// scales, each format writes the solid whole, its arithmetic inside its types (which the
// sanitizer build checks), and the solid is closed wherever its facets do not overlap.
TEST(Solid, LandscapesAtTheLimitsOfAFileExport) {
    enum class Facets : std::uint8_t { Apart, Overlapping };
    struct Case {
        void (*landscape)();
        Facets facets;
        std::uint16_t seaLevel;
        std::uint8_t levels;
        exporter::SolidShape shape;
        const char* why;
    };
    const Case cases[] = {
        {LandscapeAtTheLimits, Facets::Apart, 0, 0, {30000}, "the deepest base under the lowest"},
        {LandscapeAtTheLimits, Facets::Apart, 5000, 0, {1}, "the highest sea"},
        {LandscapeAtTheLimits, Facets::Apart, 100, 0, {30000, 20, 10000.0}, "the largest sizes"},
        {LandscapeAtTheLimits, Facets::Apart, 100, 2, {30000, 20}, "refined between the limits"},
        {WrappingLandscape, Facets::Overlapping, 0, 0, {30000}, "coastline steps that wrap"},
        {WrappingLandscape, Facets::Overlapping, 100, 1, {30000, 20, 10000.0}, "refined, sized"},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.landscape();
        terrain::SeaLevel = c.seaLevel;
        const exporter::RefinedLattice lattice(c.levels, 5);
        const std::optional<exporter::Solid> solid = export_test::ExportedSolid(lattice, c.shape);
        ASSERT_TRUE(solid);
        if (c.facets == Facets::Apart) ExpectClosedSolid(export_test::Collected(solid));
        EXPECT_EQ(export_test::StlText(*solid, "x").size(), 84 + 50 * solid->TriangleCount());
        EXPECT_FALSE(export_test::ObjText(*solid, "x.mtl", "x").empty());
        EXPECT_FALSE(export_test::PlyText(*solid, "x").empty());
        EXPECT_FALSE(export_test::GlbText(*solid, "x").empty());
    }
}

TEST(Solid, NoSolidOnAGroundWithoutArea) {
    TerrainStateGuard guard;
    SetGrid(1, {MakeVertex(5, 5, 300), MakeVertex(5, 5, 400), MakeVertex(5, 5, 500)});
    EXPECT_FALSE(exporter::Solid::Over(1, {exporter::DefaultBaseDepth}));
}

TEST(WaterShare, IsTheGroundAreaOfTheWaterPieces) {
    struct Case {
        terrain::TVertex b, a, c;
        double share;
        const char* why;
    };
    const Case cases[] = {
        {MakeVertex(100, 50, 200), MakeVertex(0, 0, 0), MakeVertex(0, 100, 200), 0.25,
         "one wet corner: water triangle 1250 of 5000"},
        {MakeVertex(100, 0, 0), MakeVertex(0, 0, 200), MakeVertex(0, 100, 0), 0.75,
         "two wet corners: land triangle 1250 of 5000"},
        {MakeVertex(100, 0, 300), MakeVertex(0, 0, 200), MakeVertex(0, 100, 101), 0.0,
         "all dry, one just"},
        {MakeVertex(100, 0, 100), MakeVertex(0, 0, -50), MakeVertex(0, 100, 100), 1.0,
         "all wet: at the sea level counts as wet"},
    };
    TerrainStateGuard guard;
    terrain::SeaLevel = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetGrid(1, {c.b, c.a, c.c});
        EXPECT_DOUBLE_EQ(exporter::WaterShare(1), c.share);
    }
}

// The refined surface is split at the exact points of its real heights and must still close:
// coastlines across many small facets, a sea that swallows all, land that never reaches it, and
// sizes in millimetres whose steps are fractions of a world unit.
TEST(Solid, RefinedAndSizedSolidsAreClosed) {
    struct Case {
        std::uint8_t plys, levels;
        std::uint16_t seaLevel;
        exporter::SolidShape shape;
        const char* why;
    };
    const Case cases[] = {
        {3, 2, 100, {}, "coastlines on a refined lattice"},
        {5, 3, 300, {}, "many islands"},
        {2, 1, 5000, {}, "everything under water"},
        {3, 2, 0, {1, 1, {}}, "dry throughout, the thinnest base"},
        {4, 2, 100, {200, 2, 120.0}, "sized to 120 mm with heights doubled"},
        {4, 0, 100, {200, 0.1, 10.0}, "a landscape sized without refining"},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        terrain::SeaLevel = 100;
        test_support::GenerateSeeded(c.plys, 17);
        terrain::SeaLevel = c.seaLevel;
        const exporter::RefinedLattice lattice(c.levels, 3);
        const Mesh mesh = c.levels > 0 ? SolidMesh(lattice, c.shape) : SolidMesh(c.plys, c.shape);
        ExpectClosedSolid(mesh);
        EXPECT_EQ(mesh.units,
                  c.shape.longerSideMm ? exporter::Units::Millimetres : exporter::Units::World);
    }
}

struct Span {
    double x, y, z;
};

Span SpanOf(const Mesh& mesh) {
    const auto [xl, xh] = std::ranges::minmax(mesh.points, {}, &MeshPoint::X);
    const auto [yl, yh] = std::ranges::minmax(mesh.points, {}, &MeshPoint::Y);
    const auto [zl, zh] = std::ranges::minmax(mesh.points, {}, &MeshPoint::Z);
    return {(xh.X - xl.X) * mesh.step, (yh.Y - yl.Y) * mesh.step, (zh.Z - zl.Z) * mesh.step};
}

// The generated ground spans 4318 in X and 3901 in Y: sized to 120 mm, X becomes 120 and Y
// 120 * 3901 / 4318. Doubling the heights doubles everything from the base to the top, since the
// base depth doubles with them.
TEST(Solid, ScaleToSizesTheLongerSideAndZScaleStretchesTheHeights) {
    TerrainStateGuard guard;
    terrain::SeaLevel = 100;
    test_support::GenerateSeeded(6, 42);
    const Span world = SpanOf(SolidMesh(6, {200}));
    EXPECT_EQ(world.x, 4318);
    EXPECT_EQ(world.y, 3901);

    const Mesh sized = SolidMesh(6, {200, 1, 120.0});
    const Span mm = SpanOf(sized);
    EXPECT_NEAR(mm.x, 120, 1e-4);
    EXPECT_NEAR(mm.y, 120.0 * 3901 / 4318, 1e-4);
    EXPECT_NEAR(mm.z, world.z * 120 / 4318, 1e-4);

    const Span doubled = SpanOf(SolidMesh(6, {200, 2}));
    EXPECT_EQ(doubled.x, 4318);
    EXPECT_NEAR(doubled.z, 2 * world.z, 1e-3);
    const exporter::RefinedLattice lattice(2, 8);
    EXPECT_NEAR(SpanOf(SolidMesh(lattice, {200, 2})).z, 2 * SpanOf(SolidMesh(lattice, {200})).z,
                1e-3);
}
// A sized solid is the solid in world units moved to the origin and scaled: its least X and Y
// are 0 and its base lies at Z 0, and every corner is the world solid's corner less the least X,
// the least Y and the base, times the scale, to within a step of either solid. The landscape at
// the 16-bit limits starts 32768 units below the origin on all three axes.
TEST(Solid, ScaledSolidsStartAtTheOrigin) {
    struct Case {
        void (*landscape)();
        std::uint8_t levels;
        exporter::SolidShape shape;
        const char* why;
    };
    const Case cases[] = {
        {[] { test_support::GenerateSeeded(5, 42); }, 0, {200, 1, 120.0}, "a generated landscape"},
        {[] { test_support::GenerateSeeded(4, 9); }, 2, {50, 2.5, 80.0}, "refined, heights scaled"},
        {[] { test_support::GenerateSeeded(3, 5); }, 0, {1, 0.1, 10000.0}, "the thinnest base"},
        {LandscapeAtTheLimits, 0, {30000, 20, 1.0}, "at the limits, as small as it gets"},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        terrain::SeaLevel = 100;
        c.landscape();
        const exporter::RefinedLattice lattice(c.levels, 3);
        const auto mesh = [&](const exporter::SolidShape& shape) {
            return export_test::Collected(export_test::ExportedSolid(lattice, shape));
        };
        const Mesh sized = mesh(c.shape);
        const Mesh world = mesh({c.shape.baseDepth, c.shape.zScale});
        EXPECT_EQ(std::ranges::min(sized.points, {}, &MeshPoint::X).X, 0);
        EXPECT_EQ(std::ranges::min(sized.points, {}, &MeshPoint::Y).Y, 0);
        EXPECT_EQ(std::ranges::min(sized.points, {}, &MeshPoint::Z).Z, 0);

        const auto [xl, xh] = std::ranges::minmax(world.points, {}, &MeshPoint::X);
        const auto [yl, yh] = std::ranges::minmax(world.points, {}, &MeshPoint::Y);
        const double scale =
            *c.shape.longerSideMm / ((std::max(xh.X - xl.X, yh.Y - yl.Y)) * world.step);
        const MeshPoint base = std::ranges::min(world.points, {}, &MeshPoint::Z);
        const double tolerance = std::max(sized.step, world.step * scale);
        ASSERT_EQ(sized.triangles.size(), world.triangles.size());
        std::size_t far = 0;
        for (std::size_t t = 0; t < world.triangles.size(); ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                const MeshPoint& w = world.points[world.triangles[t].corners[k]];
                const MeshPoint& p = sized.points[sized.triangles[t].corners[k]];
                far += std::abs(p.X * sized.step - (w.X - xl.X) * world.step * scale) > tolerance ||
                       std::abs(p.Y * sized.step - (w.Y - yl.Y) * world.step * scale) > tolerance ||
                       std::abs(p.Z * sized.step - (w.Z - base.Z) * world.step * scale) > tolerance;
            }
        }
        EXPECT_EQ(far, 0u);
    }
}

}  // namespace

// The float of a coordinate, one product of floats, is the product in doubles rounded to a float,
// for every step a solid takes and steps out to the limits of the lattice.
TEST(Solid, CoordinatesAreTheFloatsOfTheirProducts) {
    constexpr std::int32_t steps[] = {
        0,
        1,
        -1,
        3,
        1234567,  // small and ordinary counts
        (1 << 23) - 1,
        -(1 << 23),  // the reach of a solid's points
        (1 << 24) - 1,
        -(1 << 24),  // the last counts a float holds exactly
    };
    for (int exponent = -30; exponent <= 1; ++exponent) {
        const double step = std::ldexp(1.0, exponent);
        for (const std::int32_t v : steps) {
            SCOPED_TRACE(testing::Message() << v << " steps of 2^" << exponent);
            EXPECT_EQ(
                std::bit_cast<std::uint32_t>(exporter::CoordinateOf(v, static_cast<float>(step))),
                std::bit_cast<std::uint32_t>(static_cast<float>(v * step)));
        }
    }
}

#include "export/gltf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>

#include "export/refine.h"
#include "export/solid.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/settings.h"
#include "tests/export/glb_reader.h"
#include "tests/export/hand_grid.h"
#include "tests/export/solid_checks.h"
#include "tests/support/landscapes.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using export_test::Generated;
using export_test::GlbCorner;
using export_test::GlbRead;
using exporter::Part;
using terrain::MakeVertex;
using test_support::TerrainStateGuard;
using Vec3 = std::array<float, 3>;

std::string GlbText(const exporter::Solid& solid) { return export_test::GlbText(solid, "a hill"); }

GlbRead Read(const std::string& bytes) {
    std::string why;
    std::optional<GlbRead> read = export_test::ReadGlb(bytes, why);
    EXPECT_TRUE(read) << why;
    return read.value_or(GlbRead{});
}

// The unit normal of the corners, or none for a triangle of no area.
std::optional<Vec3> NormalOf(const std::array<GlbCorner, 3>& t) {
    const auto& [a, b, c] = t;
    const double ux = b.position[0] - a.position[0], uy = b.position[1] - a.position[1],
                 uz = b.position[2] - a.position[2];
    const double vx = c.position[0] - a.position[0], vy = c.position[1] - a.position[1],
                 vz = c.position[2] - a.position[2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0) return std::nullopt;
    return Vec3{static_cast<float>(nx / length), static_cast<float>(ny / length),
                static_cast<float>(nz / length)};
}

bool Near(const Vec3& a, const Vec3& b) {
    return std::abs(a[0] - b[0]) < 1e-5 && std::abs(a[1] - b[1]) < 1e-5 &&
           std::abs(a[2] - b[2]) < 1e-5;
}

// One dry facet on a block, B (1000, 0), A (0, 0), C (0, 1000) at height 300, the base 200 below
// at 100: Y up, the top is the triangle (1000, 300, 0), (0, 300, 0), (0, 300, -1000) facing +Y,
// wound counter-clockwise seen from above; the walls face -Y turned (+Z), -X and the hypotenuse's
// (1, 1) turned, two triangles each, and the base's three triangles around its middle
// (333, 100, -333) face down. No water: no water primitive, and no material for it.
TEST(Glb, ABlockDecodesToItsHandWorkedPoints) {
    TerrainStateGuard guard;
    terrain::SeaLevel = 100;
    export_test::SetGrid(
        1, {MakeVertex(1000, 0, 300), MakeVertex(0, 0, 300), MakeVertex(0, 1000, 300)});
    const GlbRead glb = Read(GlbText(*exporter::Solid::Over(1, {200}, exporter::Counting::Bounds)));
    ASSERT_EQ(glb.primitives.size(), 2u);
    const export_test::GlbPrimitive& land = glb.primitives[0];
    const export_test::GlbPrimitive& walls = glb.primitives[1];
    EXPECT_EQ(land.material, "land");
    EXPECT_EQ(walls.material, "walls");
    EXPECT_EQ(glb.json["materials"].toArray().size(), 2);
    EXPECT_EQ(land.indexType, 5123);  // 16-bit

    ASSERT_EQ(land.triangles.size(), 1u);
    std::set<Vec3> top;
    for (const GlbCorner& c : land.triangles[0]) {
        top.insert(c.position);
        EXPECT_EQ(c.normal, (Vec3{0, 1, 0}));
    }
    EXPECT_EQ(top, (std::set<Vec3>{{1000, 300, 0}, {0, 300, 0}, {0, 300, -1000}}));
    EXPECT_TRUE(Near(*NormalOf(land.triangles[0]), {0, 1, 0}));

    const float half = std::sqrt(0.5f);
    std::map<Vec3, int> facing;
    std::set<Vec3> wallPoints;
    for (const auto& t : walls.triangles) {
        EXPECT_EQ(t[0].normal, t[1].normal);
        EXPECT_EQ(t[0].normal, t[2].normal);
        ++facing[t[0].normal];
        for (const GlbCorner& c : t) wallPoints.insert(c.position);
    }
    ASSERT_EQ(facing.size(), 4u);
    const std::pair<Vec3, int> expected[] = {
        {{0, 0, 1}, 2}, {{-1, 0, 0}, 2}, {{half, 0, -half}, 2}, {{0, -1, 0}, 3}};
    for (const auto& [normal, count] : expected) {
        const auto found = std::ranges::find_if(
            facing, [&](const auto& entry) { return Near(entry.first, normal); });
        ASSERT_NE(found, facing.end());
        EXPECT_EQ(found->second, count);
    }
    EXPECT_EQ(wallPoints, (std::set<Vec3>{{1000, 300, 0},
                                          {0, 300, 0},
                                          {0, 300, -1000},
                                          {1000, 100, 0},
                                          {0, 100, 0},
                                          {0, 100, -1000},
                                          {333, 100, -333}}));

    const QJsonObject position = glb.json["accessors"].toArray()[0].toObject();
    EXPECT_EQ(position["min"].toArray(), (QJsonArray{0, 100, -1000}));
    EXPECT_EQ(position["max"].toArray(), (QJsonArray{1000, 300, 0}));
    // The screen's green and silver, 0x80 and 0xC0 of 255, made linear.
    EXPECT_NEAR(land.colour[1], 0.215861, 1e-6);
    EXPECT_EQ(land.colour[0], 0);
    EXPECT_EQ(land.colour[3], 1);
    EXPECT_NEAR(walls.colour[0], 0.527115, 1e-6);
    const QJsonObject asset = glb.json["asset"].toObject();
    EXPECT_EQ(asset["version"].toString(), "2.0");
    EXPECT_EQ(asset["generator"].toString(), "varnello-cli test");
    EXPECT_EQ(asset["extras"]["description"].toString(), "a hill");
}

// A 2-ply ground whose inner edge from the wet middle of AB (X -16000) to the dry middle of BC
// (X 20000) is longer than the picture's 16-bit coastline steps reach: its crossing, half way up
// from a height of 0 to 200 through the sea at 100, wraps to X -16000 + (36000 - 65536) / 2 =
// -30768, beyond every vertex and every point of the outline.
void CoastBeyondTheVertices() {
    terrain::SeaLevel = 100;
    export_test::SetGrid(
        2, {MakeVertex(0, 0, 300), MakeVertex(-16000, 100, 0), MakeVertex(-1000, 2000, 300),
            MakeVertex(20000, 200, 200), MakeVertex(1000, 3000, 300), MakeVertex(3000, 1000, 300)});
}

// A 3-ply ground of 1000-unit steps whose inner vertex (1, 1) lies far out at X -20000 while its
// six neighbours share one point: every facet around it has two equal corners and no area, so no
// triangle uses it, and the solid's least X is that of the rest.
void FarVertexInNoTriangle() {
    constexpr std::array<std::pair<int, int>, 6> Around{
        {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}};
    terrain::SeaLevel = 100;
    terrain::Plys = 3;
    terrain::NewTerrain();
    std::size_t k = 0;
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; i + j <= 4; ++j) {
            terrain::TVertex v = MakeVertex(static_cast<std::int16_t>(1000 * j),
                                            static_cast<std::int16_t>(1000 * i), 300);
            if (std::ranges::find(Around, std::pair{i, j}) != Around.end()) {
                v = MakeVertex(2000, 1000, 300);
            }
            if (i == 1 && j == 1) v = MakeVertex(-20000, 1000, 300);
            terrain::VertexGrid[k++] = v;
        }
    }
}

// Each primitive holds its part's triangles, in the order of the solid, every point turned from
// (x, y, z) to (x, z, -y) and every corner carrying its triangle's normal; the position
// accessor's bounds are those of its data, and a solid in millimetres is scaled to metres by its
// node. The bounds a walk finds give the same file as the plan's.
TEST(Glb, HoldsTheSolidsTrianglesYUp) {
    struct Case {
        const char* name;
        void (*landscape)();
        std::uint8_t refine;
        exporter::SolidShape shape;
        int indexType;
    };
    const Case cases[] = {
        {"a coast", [] { Generated(4, 31, 300); }, 0, {}, 5123},
        // three vertices a triangle pass 65535 numbers
        {"refined, with 32-bit indices", [] { Generated(6, 42, 100); }, 3, {}, 5125},
        {"sized in millimetres, heights doubled",
         [] { Generated(4, 8, 100); },
         1,
         {50, 2, 120.0},
         5123},
        {"all under water: no land", [] { Generated(4, 8, 5000); }, 0, {}, 5123},
        {"a coastline point beyond every vertex", CoastBeyondTheVertices, 0, {}, 5123},
        {"the furthest vertex in no triangle", FarVertexInNoTriangle, 0, {}, 5123},
        {"thousands of slivers repaired",
         [] {
             terrain::SeaLevel = 100;
             ASSERT_TRUE(terrain::DecodeLandscape(
                 test_support::LandscapeBytes(8, test_support::SliverLandscape(7))));
         },
         0,
         {},
         5125},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.landscape();
        const exporter::RefinedLattice lattice(c.refine, exporter::LandscapeHash());
        const std::optional<exporter::Solid> solid =
            export_test::ExportedSolid(lattice, c.shape, exporter::Counting::Bounds);
        ASSERT_TRUE(solid);
        const std::string bytes = GlbText(*solid);
        EXPECT_TRUE(bytes == GlbText(*export_test::ExportedSolid(lattice, c.shape)));
        const GlbRead glb = Read(bytes);

        const export_test::Mesh mesh = export_test::Collected(solid);
        std::vector<Part> parts;
        for (const Part part : {Part::Land, Part::Water, Part::Wall}) {
            if (solid->TriangleCount(part) > 0) parts.push_back(part);
        }
        ASSERT_EQ(glb.primitives.size(), parts.size());
        std::size_t differing = 0, unnormal = 0;
        Vec3 least{INFINITY, INFINITY, INFINITY}, most{-INFINITY, -INFINITY, -INFINITY};
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const export_test::GlbPrimitive& primitive = glb.primitives[p];
            EXPECT_EQ(primitive.material, exporter::MaterialName(parts[p]));
            EXPECT_EQ(primitive.indexType, c.indexType);
            // What a primitive must hold: the part's triangles as the solid walks them, turned.
            std::vector<std::array<Vec3, 3>> expected;
            for (const export_test::MeshTriangle& t : mesh.triangles) {
                if (t.part != parts[p]) continue;
                std::array<Vec3, 3>& e = expected.emplace_back();
                for (std::size_t k = 0; k < 3; ++k) {
                    const exporter::MeshPoint& q = mesh.points[t.corners[k]];
                    e[k] = {static_cast<float>(q.X * mesh.step),
                            static_cast<float>(q.Z * mesh.step),
                            static_cast<float>(-q.Y * mesh.step)};
                }
            }
            EXPECT_EQ(primitive.triangles.size(), solid->TriangleCount(parts[p]));
            ASSERT_EQ(primitive.triangles.size(), expected.size());
            for (std::size_t t = 0; t < expected.size(); ++t) {
                const std::array<GlbCorner, 3>& got = primitive.triangles[t];
                const Vec3 normal = NormalOf(got).value_or(Vec3{0, 1, 0});
                for (std::size_t k = 0; k < 3; ++k) {
                    differing += got[k].position != expected[t][k];
                    unnormal += !Near(got[k].normal, normal);
                    for (std::size_t a = 0; a < 3; ++a) {
                        least[a] = std::min(least[a], got[k].position[a]);
                        most[a] = std::max(most[a], got[k].position[a]);
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(unnormal, 0u);
        const QJsonObject position = glb.json["accessors"].toArray()[0].toObject();
        EXPECT_EQ(position["min"].toArray(), (QJsonArray{least[0], least[1], least[2]}));
        EXPECT_EQ(position["max"].toArray(), (QJsonArray{most[0], most[1], most[2]}));
        const QJsonObject node = glb.json["nodes"].toArray()[0].toObject();
        EXPECT_EQ(node["scale"].toArray(),
                  c.shape.longerSideMm ? (QJsonArray{0.001, 0.001, 0.001}) : QJsonArray{});
    }
}

// The heights of the grid in memory: its lowest and highest, and the spans of its ground.
struct Heights {
    double lowest, highest, longerSide;
};

Heights GridHeights() {
    const auto grid = std::span(terrain::VertexGrid).first(terrain::VertexCount);
    const auto [zl, zh] = std::ranges::minmax(grid, {}, &terrain::TVertex::Z);
    const auto [xl, xh] = std::ranges::minmax(grid, {}, &terrain::TVertex::X);
    const auto [yl, yh] = std::ranges::minmax(grid, {}, &terrain::TVertex::Y);
    return {double(zl.Z), double(zh.Z), double(std::max(xh.X - xl.X, yh.Y - yl.Y))};
}

// Y is the height: the surface's land and water span the landscape's heights, the wet ones
// lifted to the sea, and the walls reach down to the base, all times the height scale, and for a
// sized solid times its scale from a base at 0.
TEST(Glb, YRangeIsTheHeightRange) {
    struct Case {
        std::uint16_t seaLevel;
        exporter::SolidShape shape;
        const char* why;
    };
    const Case cases[] = {
        {100, {200}, "world units"},
        {100, {150, 2.5}, "heights scaled"},
        {700, {200, 2, 120.0}, "sized, heights doubled"},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Generated(5, 42, c.seaLevel);
        const Heights h = GridHeights();
        const double surfaceLow = std::max(h.lowest, double(c.seaLevel));
        const double surfaceHigh = std::max(h.highest, double(c.seaLevel));
        const double scale =
            c.shape.zScale * (c.shape.longerSideMm ? *c.shape.longerSideMm / h.longerSide : 1);
        const double origin = c.shape.longerSideMm ? surfaceLow - c.shape.baseDepth : 0;
        const GlbRead glb = Read(GlbText(*exporter::Solid::Over(5, c.shape)));
        double low = INFINITY, high = -INFINITY, base = INFINITY;
        for (const export_test::GlbPrimitive& p : glb.primitives) {
            for (const auto& t : p.triangles) {
                for (const GlbCorner& corner : t) {
                    const double y = corner.position[1];
                    if (p.material == "walls") {
                        base = std::min(base, y);
                    } else {
                        low = std::min(low, y);
                        high = std::max(high, y);
                    }
                }
            }
        }
        const double tolerance = 1e-6 * (h.highest - h.lowest) * scale;
        EXPECT_NEAR(low, (surfaceLow - origin) * scale, tolerance);
        EXPECT_NEAR(high, (surfaceHigh - origin) * scale, tolerance);
        EXPECT_NEAR(base, (surfaceLow - c.shape.baseDepth - origin) * scale, tolerance);
    }
}

}  // namespace

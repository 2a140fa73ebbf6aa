// The mesh files of small landscapes with the description "fixture", kept in fixtures/: every
// export (STL, OBJ, PLY and glTF) must give these bytes, but for the order of an OBJ's points
// where a sliver is repaired.
// The landscapes have coasts, refinement from 0 to 2 levels, sized solids (at the origin, as
// every sized solid starts), two coastline points that land on one, and slivers whose neighbour
// is split, once a wall and once a surface triangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "export/mesh.h"
#include "export/refine.h"
#include "export/solid.h"
#include "terrain/settings.h"
#include "tests/export/fixture_bytes.h"
#include "tests/export/hand_grid.h"
#include "tests/export/solid_checks.h"
#include "tests/support/landscapes.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using terrain::MakeVertex;

using export_test::ExpectSameBytes;
using export_test::Fixture;
using export_test::Generated;

// A corner just under the sea whose two coastline points lie in one line with it, 1 and 2 units
// away: the water triangle between them has no area, and its long edge is on the front wall.
void SliverBesideAWall() {
    terrain::SeaLevel = 100;
    export_test::SetGrid(
        1, {MakeVertex(1000, 0, 1099), MakeVertex(0, 0, 99), MakeVertex(2000, 999, 1099)});
}

// The same sliver in the facet at corner A of a 2-ply grid, whose long edge runs inside: the
// triangle across it, in the middle facet, is split. In grid order: B, the middle of AB, A, the
// middle of BC, the middle of CA, C.
void SliverInside() {
    terrain::SeaLevel = 100;
    export_test::SetGrid(2, {MakeVertex(-1000, -10, 1099), MakeVertex(0, 0, 99),
                             MakeVertex(1000, 0, 1099), MakeVertex(-500, 1000, 1099),
                             MakeVertex(2000, 999, 1099), MakeVertex(1000, 2000, 1099)});
}

// Where a sliver is repaired, the OBJ numbers its points in the order the triangles that stay
// first use them: the same points and faces, the points in another order.
enum class ObjPoints : std::uint8_t { InOrder, Reordered };

struct Case {
    const char* name;
    void (*landscape)();
    std::uint8_t refine;
    exporter::SolidShape shape;
    ObjPoints objPoints = ObjPoints::InOrder;
};

// An OBJ with each face written as the coordinates of its corners, and its points, sorted.
struct ObjContent {
    std::vector<std::string> lines;
    std::vector<std::string> points;
    friend bool operator==(const ObjContent&, const ObjContent&) = default;
};

ObjContent ContentOf(const std::string& obj) {
    ObjContent content;
    std::istringstream in(obj);
    std::vector<std::string> numbered;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("v ")) {
            numbered.push_back(line.substr(2));
            content.points.push_back(line.substr(2));
            continue;
        }
        if (line.starts_with("f ")) {
            std::istringstream face(line.substr(2));
            line = "f";
            for (std::size_t n = 0; face >> n;) line += " (" + numbered.at(n - 1) + ")";
        }
        content.lines.push_back(line);
    }
    std::ranges::sort(content.points);
    return content;
}

TEST(MeshFixtures, EveryFormatWritesTheSameBytes) {
    const Case cases[] = {
        // a coast across a 3-ply landscape, as it is and refined one and two levels
        {"plys-3-refine-0", [] { Generated(3, 2, 100); }, 0, {}},
        {"plys-3-refine-1", [] { Generated(3, 2, 100); }, 1, {}},
        {"plys-3-refine-2", [] { Generated(3, 2, 100); }, 2, {}},
        // sized in millimetres: steps finer than a unit, heights scaled
        {"plys-3-sized", [] { Generated(3, 2, 100); }, 0, {50, 0.5, 80.0}},
        {"plys-3-refine-2-sized", [] { Generated(3, 2, 100); }, 2, {300, 2, 120.0}},
        // two coastline points from one wet vertex on the same whole unit
        {"plys-5-coincident-crossings", [] { Generated(5, 42, 600); }, 0, {}},
        {"sliver-beside-a-wall", SliverBesideAWall, 0, {}, ObjPoints::Reordered},
        {"sliver-inside", SliverInside, 0, {}, ObjPoints::Reordered},
    };
    test_support::TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.landscape();
        const exporter::RefinedLattice lattice(c.refine, exporter::LandscapeHash());
        const std::optional<exporter::Solid> solid = export_test::ExportedSolid(lattice, c.shape);
        ASSERT_TRUE(solid);
        const std::string name = c.name;
        ExpectSameBytes(export_test::StlText(*solid, "fixture"), name + ".stl");
        const std::string obj = export_test::ObjText(*solid, "fixture.mtl", "fixture");
        if (c.objPoints == ObjPoints::InOrder) {
            ExpectSameBytes(obj, name + ".obj");
        } else {
            EXPECT_TRUE(ContentOf(obj) == ContentOf(Fixture(name + ".obj")));
        }
        ExpectSameBytes(export_test::PlyText(*solid, "fixture"), name + ".ply");
        ExpectSameBytes(export_test::GlbText(*solid, "fixture"), name + ".glb");
        // The PLY's vertices as the plan numbers them on its own walk, or, after a repair, as a
        // walk of the finished solid does.
        ExpectSameBytes(
            export_test::PlyText(
                *export_test::ExportedSolid(lattice, c.shape, exporter::Counting::PartVertices),
                "fixture"),
            name + ".ply");
    }
}

}  // namespace

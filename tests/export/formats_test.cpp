/*
 * Exports landscapes as STL, OBJ and PLY, reads the bytes back with small parsers kept here, and
 * compares the result with the vertex grid, with the solid's own triangles or with another format.
 * The readers give one of two shapes: an indexed Mesh, whose shared points let ExpectClosedSolid
 * check it, or a flat list of triangles in file order, which can be compared one by one. The
 * landscape lives in globals of the terrain namespace, so each test declares a TerrainStateGuard
 * first, then sets up the grid and the sea level, and builds its solid only after that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <sstream>

#include "export/mesh.h"
#include "export/solid.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/settings.h"
#include "tests/export/solid_checks.h"
#include "tests/support/landscapes.h"
#include "tests/support/terrain_state_guard.h"

namespace {

using export_test::Mesh;
using exporter::Part;
using test_support::TerrainStateGuard;

// Builds a little-endian number from its highest byte down, so the result doesn't depend on the
// host's byte order. The bytes 01 02 00 00 give 0, 0, 2 and then 0x0201, which is 513. The caller
// must see to it that four bytes exist from `at` on.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) {
        // The cast to an unsigned byte comes before the widening: where char is signed, a byte
        // such as 0x80 would otherwise fill the upper bits with ones.
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    }
    return v;
}

// Takes the float's bits through U32, so byte order is handled in one place, and copies them with
// memcpy because reading an integer through a float pointer is undefined.
float F32(const std::string& bytes, std::size_t at) {
    const std::uint32_t bits = U32(bytes, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A landscape lifted clear of the sea, so the surface is the grid itself.
void DryLandscape(std::uint8_t plys) {
    test_support::GenerateSeeded(plys, 1234);
    const auto grid = std::span(terrain::VertexGrid).first(terrain::VertexCount);
    const int lowest = std::ranges::min(grid, {}, &terrain::TVertex::Z).Z;
    // Moves the whole grid by one amount, so the relief is unchanged and the lowest vertex lands
    // on 500, well over the sea level of 100. With a lowest Z of -120, a vertex at 30 goes to 650.
    for (terrain::TVertex& v : grid) v.Z = static_cast<std::int16_t>(v.Z - lowest + 500);
    terrain::SeaLevel = 100;
}

// Reads a binary STL back into points shared by equal coordinates, checking each stored normal.
Mesh ParseStl(const std::string& bytes) {
    Mesh mesh;
    // An 80-byte header and a 4-byte count come before the triangles. The checks are EXPECT
    // because gtest's ASSERT macros return without a value and so don't compile in a function that
    // returns a Mesh.
    EXPECT_GE(bytes.size(), 84u);
    // A text STL begins with the word "solid", and readers commonly tell the two kinds apart by
    // it, so a binary header must not start that way.
    EXPECT_NE(bytes.substr(0, 5), "solid");
    const std::uint32_t count = U32(bytes, 80);
    // A triangle takes 50 bytes: 12 for the normal, 36 for three corners and 2 for the attribute
    // field.
    EXPECT_EQ(bytes.size(), 84u + 50u * count);
    // STL repeats the coordinates in each triangle. This map gives equal coordinates one index
    // again, without which no two triangles would share an edge and the solid could not be seen to
    // be closed.
    std::map<std::tuple<float, float, float>, std::uint32_t> index;
    for (std::uint32_t t = 0; t < count; ++t) {
        const std::size_t at = 84 + 50 * std::size_t{t};
        export_test::MeshTriangle triangle{{}, Part::Land};
        for (std::size_t k = 0; k < 3; ++k) {
            // The corners follow the 12-byte normal, 12 bytes each: corner 2 has its X, Y and Z at
            // 36, 40 and 44 from the triangle's start.
            const std::tuple<float, float, float> p{F32(bytes, at + 12 + 12 * k),
                                                    F32(bytes, at + 16 + 12 * k),
                                                    F32(bytes, at + 20 + 12 * k)};
            // The index offered is the size before the push below, so a new point's index is its
            // place in mesh.points. For a point already known try_emplace changes nothing and
            // returns the earlier index.
            const auto [it, added] =
                index.try_emplace(p, static_cast<std::uint32_t>(mesh.points.size()));
            if (added) {
                mesh.points.push_back({static_cast<int>(std::get<0>(p)),
                                       static_cast<int>(std::get<1>(p)),
                                       static_cast<int>(std::get<2>(p))});
            }
            triangle.corners[k] = it->second;
        }
        const auto& a = mesh.points[triangle.corners[0]];
        const auto& b = mesh.points[triangle.corners[1]];
        const auto& c = mesh.points[triangle.corners[2]];
        // The cross product (b - a) x (c - a), which points to the side from which the corners run
        // counter-clockwise: (0,0,0), (1,0,0), (0,1,0) give nz = 1. One factor is made double
        // first, so the products can't overflow an int.
        const double nx = double(b.Y - a.Y) * (c.Z - a.Z) - double(b.Z - a.Z) * (c.Y - a.Y);
        const double ny = double(b.Z - a.Z) * (c.X - a.X) - double(b.X - a.X) * (c.Z - a.Z);
        const double nz = double(b.X - a.X) * (c.Y - a.Y) - double(b.Y - a.Y) * (c.X - a.X);
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Only the computed normal is divided by its length, so the stored one must itself have
        // unit length and the same direction to give 1. A flipped normal gives -1, and a triangle
        // without area gives NaN, which fails the check too.
        const double dot =
            (F32(bytes, at) * nx + F32(bytes, at + 4) * ny + F32(bytes, at + 8) * nz) / length;
        EXPECT_NEAR(dot, 1.0, 1e-5) << "normal of triangle " << t;
        // Mark upward facets, the surface, as land for the caller.
        triangle.part = nz > 0 ? Part::Land : Part::Wall;
        mesh.triangles.push_back(triangle);
    }
    return mesh;
}

TEST(Stl, IsAWatertightSolidWhoseTopIsTheLandscape) {
    TerrainStateGuard guard;
    for (const std::uint8_t plys : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
        SCOPED_TRACE(testing::Message() << "plys " << int(plys));
        DryLandscape(plys);
        const Mesh stl =
            ParseStl(export_test::StlText(*exporter::Solid::Over(plys, {200}), "a hill"));
        export_test::ExpectClosedSolid(stl);
        // Sets, because neighbouring facets repeat their corners. Comparing them as wholes catches
        // both a grid vertex the surface lacks and a surface point the grid doesn't have.
        std::set<std::tuple<int, int, int>> top, grid;
        std::size_t facets = 0;
        for (const auto& t : stl.triangles) {
            if (t.part != Part::Land) continue;
            ++facets;
            for (const auto c : t.corners) {
                top.insert({stl.points[c].X, stl.points[c].Y, stl.points[c].Z});
            }
        }
        for (const auto& v : std::span(terrain::VertexGrid).first(terrain::VertexCount)) {
            grid.insert({int{v.X}, int{v.Y}, int{v.Z}});
        }
        EXPECT_EQ(top, grid);
        // The point sets alone would not notice a facet missing between vertices that others still
        // use, so the facets are counted as well. Three plys give 4^2 = 16.
        EXPECT_EQ(facets, std::size_t{terrain::GridSize} * terrain::GridSize);  // 4^(plys - 1)
    }
}

// The header is the description, padded to its 80 bytes with spaces or cut at them.
TEST(Stl, HeaderHoldsTheDescription) {
    struct Case {
        const char* name;
        std::string description;
        std::string header;
    };
    const std::string eighty(80, 'x');
    const Case cases[] = {
        // The usual line, much shorter than the header.
        {"short", "Varnello landscape: plys 1",
         "Varnello landscape: plys 1" + std::string(54, ' ')},
        // Exactly the header's size: no padding.
        {"80 bytes", eighty, eighty},
        // Longer: what fits is kept and the triangle count stays at byte 80.
        {"81 bytes", eighty + "y", eighty},
    };
    TerrainStateGuard guard;
    DryLandscape(1);
    const std::optional<exporter::Solid> solid = exporter::Solid::Over(1, {200});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = export_test::StlText(*solid, c.description);
        EXPECT_EQ(bytes.substr(0, 80), c.header);
        // A header of any other length would shift the count, so reading it correctly at byte 80
        // also shows where the header ends.
        EXPECT_EQ(U32(bytes, 80), solid->TriangleCount());
    }
}

TEST(Obj, LoadsBackWithItsGroupsAndMaterials) {
    TerrainStateGuard guard;
    test_support::GenerateSeeded(3, 77);
    // Unlike DryLandscape, the grid keeps its generated heights here, so that the sea covers part
    // of it and both land and water faces occur.
    terrain::SeaLevel = 100;
    const std::optional<exporter::Solid> solid = exporter::Solid::Over(3, {200});
    const Mesh mesh = export_test::Collected(solid);
    std::istringstream in(export_test::ObjText(*solid, "hills.mtl", "Hills: plys 3, seed 77"));
    std::size_t points = 0;
    std::map<std::string, std::size_t> faces;
    std::map<std::string, std::string> groupOf;
    std::string line, group, material, library;
    std::getline(in, line);
    EXPECT_EQ(line, "# Hills: plys 3, seed 77");
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") ++points;
        if (kind == "mtllib") words >> library;
        if (kind == "g") words >> group;
        // The comma keeps both steps under the one `if`. The material is filed under the latest
        // group, so a `g` line has to come before the `usemtl` lines that belong to it.
        if (kind == "usemtl") words >> material, groupOf[material] = group;
        if (kind == "f") {
            std::size_t a = 0, b = 0, c = 0;
            words >> a >> b >> c;
            // OBJ numbers its points from 1. `points` holds the number read so far, so a face may
            // refer only to points already written before it.
            EXPECT_TRUE(a >= 1 && b >= 1 && c >= 1 && a <= points && b <= points && c <= points)
                << line;
            ++faces[material];
        }
    }
    EXPECT_EQ(library, "hills.mtl");
    EXPECT_EQ(points, mesh.points.size());
    const auto count = [&](Part p) {
        return static_cast<std::size_t>(
            std::ranges::count(mesh.triangles, p, &export_test::MeshTriangle::part));
    };
    // Looking up a material that never occurred adds it with a count of 0, so a missing one shows
    // up as a wrong count.
    EXPECT_EQ(faces["land"], count(Part::Land));
    EXPECT_EQ(faces["water"], count(Part::Water));
    EXPECT_EQ(faces["walls"], count(Part::Wall));
    EXPECT_EQ(groupOf["land"], "surface");
    EXPECT_EQ(groupOf["water"], "surface");
    EXPECT_EQ(groupOf["walls"], "walls");
    // Without these two checks, a landscape with no land or no water would pass the comparisons
    // above as 0 equal to 0.
    EXPECT_GT(faces["land"], 0u);
    EXPECT_GT(faces["water"], 0u);

    // 0x80 / 255 = 0.5020, 0xC0 / 255 = 0.7529.
    const std::string mtl = exporter::MtlText();
    EXPECT_NE(mtl.find("newmtl land\nKd 0.0000 0.5020 0.0000\n"), std::string::npos);
    EXPECT_NE(mtl.find("newmtl water\nKd 0.0000 0.0000 0.5020\n"), std::string::npos);
    EXPECT_NE(mtl.find("newmtl walls\nKd 0.7529 0.7529 0.7529\n"), std::string::npos);
}

TEST(Ply, LoadsBackWithAColourPerVertex) {
    TerrainStateGuard guard;
    test_support::GenerateSeeded(3, 77);
    terrain::SeaLevel = 100;
    const std::optional<exporter::Solid> solid = exporter::Solid::Over(3, {200});
    const Mesh mesh = export_test::Collected(solid);
    const std::string bytes = export_test::PlyText(*solid, "Hills: plys 3, seed 77");
    const std::string endHeader = "end_header\n";
    // The binary data starts straight after the header's last newline; the offsets below count
    // from here.
    const std::size_t body = bytes.find(endHeader) + endHeader.size();
    std::istringstream header(bytes.substr(0, body));
    std::string line;
    std::size_t vertices = 0, faces = 0;
    std::vector<std::string> lines;
    while (std::getline(header, line)) {
        lines.push_back(line);
        // sscanf leaves the variable alone when the line doesn't match the words before %zu, so
        // both patterns can be tried on each header line.
        std::sscanf(line.c_str(), "element vertex %zu", &vertices);
        std::sscanf(line.c_str(), "element face %zu", &faces);
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ply");
    EXPECT_EQ(lines[1], "format binary_little_endian 1.0");
    EXPECT_EQ(lines[2], "comment Hills: plys 3, seed 77");
    EXPECT_EQ(faces, mesh.triangles.size());
    // A vertex is three floats and three colour bytes, 15 in all; a face is a count byte and three
    // 4-byte indices, 13 in all. This is an ASSERT because the reads below rely on the size.
    ASSERT_EQ(bytes.size(), body + vertices * 15 + faces * 13);

    // Every face's three vertices carry one colour; count the faces by it.
    std::map<std::uint32_t, std::size_t> facesByColour;
    for (std::size_t f = 0; f < faces; ++f) {
        const std::size_t at = body + vertices * 15 + f * 13;
        ASSERT_EQ(bytes[at], 3);
        std::set<std::uint32_t> colours;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t v = U32(bytes, at + 1 + 4 * k);
            ASSERT_LT(v, vertices);
            const std::size_t rgb = body + v * 15 + 12;
            colours.insert(std::uint32_t{static_cast<std::uint8_t>(bytes[rgb])} << 16 |
                           std::uint32_t{static_cast<std::uint8_t>(bytes[rgb + 1])} << 8 |
                           static_cast<std::uint8_t>(bytes[rgb + 2]));
        }
        // Colour belongs to the vertex in this file, so a point where land meets a wall has to be
        // written once for each colour. A vertex shared across that border would give a face two
        // colours.
        ASSERT_EQ(colours.size(), 1u);
        ++facesByColour[*colours.begin()];
    }
    const auto count = [&](Part p) {
        return static_cast<std::size_t>(
            std::ranges::count(mesh.triangles, p, &export_test::MeshTriangle::part));
    };
    EXPECT_EQ(facesByColour[0x008000], count(Part::Land));
    EXPECT_EQ(facesByColour[0x000080], count(Part::Water));
    EXPECT_EQ(facesByColour[0xC0C0C0], count(Part::Wall));
    // The three lookups above have already put their keys in the map, so a size of 3 means that no
    // face has a fourth colour.
    EXPECT_EQ(facesByColour.size(), 3u);
}

// A triangle as a file gives it: its corners' coordinates, and its colour where the file has one.
using Corners = std::array<std::array<float, 3>, 3>;
// The colour is packed as 0xRRGGBB whether it came from a PLY vertex or from an OBJ material, so
// the two can be compared directly.
struct Coloured {
    Corners corners;
    std::uint32_t rgb;
};

// Reads the corners in file order and skips the normals, which ParseStl checks. The first corner
// is at 84 + 12 = 96, and the nine floats are spread by k: k = 5 is corner 1, coordinate 2, at
// byte 116 for the first triangle.
std::vector<Corners> StlTriangles(const std::string& bytes) {
    std::vector<Corners> triangles(U32(bytes, 80));
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t k = 0; k < 9; ++k)
            triangles[t][k / 3][k % 3] = F32(bytes, 96 + 50 * t + 4 * k);
    }
    return triangles;
}

// Follows each face's indices into the vertex table, so the triangles no longer depend on how the
// writer numbered or repeated its vertices. The 11 is the length of "end_header" with its newline.
std::vector<Coloured> PlyTriangles(const std::string& bytes) {
    const std::size_t body = bytes.find("end_header\n") + 11;
    std::size_t vertices = 0, faces = 0;
    std::istringstream header(bytes.substr(0, body));
    for (std::string line; std::getline(header, line);) {
        std::sscanf(line.c_str(), "element vertex %zu", &vertices);
        std::sscanf(line.c_str(), "element face %zu", &faces);
    }
    std::vector<Coloured> triangles(faces);
    for (std::size_t f = 0; f < faces; ++f) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t v = U32(bytes, body + 15 * vertices + 13 * f + 1 + 4 * k);
            EXPECT_LT(v, vertices);
            // EXPECT_LT reports a bad index but doesn't stop, so the index is held to the last
            // vertex before it is used for a read.
            const std::size_t at = body + 15 * std::min(v, vertices - 1);
            for (std::size_t c = 0; c < 3; ++c) triangles[f].corners[k][c] = F32(bytes, at + 4 * c);
            // Started afresh for each corner, so the triangle ends with its last corner's colour.
            // The PLY test above checks that the three agree.
            triangles[f].rgb = 0;
            for (std::size_t c = 12; c < 15; ++c) {
                triangles[f].rgb = triangles[f].rgb << 8 | static_cast<std::uint8_t>(bytes[at + c]);
            }
        }
    }
    return triangles;
}

// The OBJ's faces in file order, with the colour of their material.
std::vector<Coloured> ObjTriangles(const std::string& text) {
    const std::map<std::string, std::uint32_t> colours = {
        {"land", 0x008000}, {"water", 0x000080}, {"walls", 0xC0C0C0}};
    std::vector<std::array<float, 3>> points;
    std::vector<Coloured> triangles;
    std::uint32_t rgb = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            std::array<float, 3>& p = points.emplace_back();
            words >> p[0] >> p[1] >> p[2];
        }
        if (kind == "usemtl") {
            std::string name;
            words >> name;
            // A material outside the table makes at() throw, which fails the test instead of
            // giving the faces a wrong colour.
            rgb = colours.at(name);
        }
        if (kind != "f") continue;
        Coloured& t = triangles.emplace_back(Coloured{{}, rgb});
        for (std::array<float, 3>& corner : t.corners) {
            std::size_t n = 0;
            words >> n;
            EXPECT_TRUE(n >= 1 && n <= points.size()) << line;
            // Turns the 1-based number into a 0-based index. A number out of range has been
            // reported above and is clamped so that reading can go on.
            corner = points.at(std::clamp<std::size_t>(n, 1, points.size()) - 1);
        }
    }
    return triangles;
}

// The three formats number, colour and order their points each their own way; they must still
// give the same triangles: the STL's in the order of the PLY's, the OBJ's grouped by material.
// The hostile landscape's repairs keep points for later rows, and refinement makes long rows.
TEST(Formats, GiveTheSameTrianglesForAnyLandscape) {
    struct Case {
        const char* name;
        void (*landscape)();
        std::uint8_t refine;
    };
    const Case cases[] = {
        {"a coast, refined", [] { test_support::GenerateSeeded(5, 42); }, 2},
        {"facets overlapping across the map, thousands of slivers",
         [] {
             ASSERT_TRUE(terrain::DecodeLandscape(
                 test_support::LandscapeBytes(8, test_support::SliverLandscape(7))));
         },
         0},
    };
    TerrainStateGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terrain::SeaLevel = 100;
        c.landscape();
        const exporter::RefinedLattice lattice(c.refine, 9);
        const std::optional<exporter::Solid> solid = export_test::ExportedSolid(lattice, {});
        ASSERT_TRUE(solid);
        const std::vector<Coloured> ply = PlyTriangles(export_test::PlyText(*solid, "x"));
        std::vector<Corners> plyCorners;
        for (const Coloured& t : ply) plyCorners.push_back(t.corners);
        // Compared inside EXPECT_TRUE, so a failure prints no triangles. The order has to match
        // too, since both lists are in file order.
        EXPECT_TRUE(StlTriangles(export_test::StlText(*solid, "x")) == plyCorners);

        std::vector<Coloured> grouped = ply;
        // Two stable passes give the OBJ's order of land, water, walls, each still in PLY order.
        // Wall, water, land a, land b becomes land a, land b, wall, water, and then land a, land
        // b, water, wall. An unstable partition could swap land a and land b and make equal files
        // seem to differ.
        std::ranges::stable_partition(grouped, [](const Coloured& t) { return t.rgb == 0x008000; });
        std::stable_partition(grouped.begin(), grouped.end(),
                              [](const Coloured& t) { return t.rgb != 0xC0C0C0; });
        const std::vector<Coloured> obj = ObjTriangles(export_test::ObjText(*solid, "x.mtl", "x"));
        ASSERT_EQ(obj.size(), grouped.size());
        // Differences are counted and checked once, so one slip in the order doesn't print
        // thousands of failures.
        std::size_t differing = 0;
        for (std::size_t t = 0; t < obj.size(); ++t) {
            differing += obj[t].corners != grouped[t].corners || obj[t].rgb != grouped[t].rgb;
        }
        EXPECT_EQ(differing, 0u);
    }
}

// The triangles as one mesh whose points are shared by their whole-numbered coordinates, as the
// solid's are.
Mesh MeshOf(const std::vector<Coloured>& triangles) {
    Mesh mesh;
    // Negating a Y of 0 can give -0.0. It compares equal to 0.0, so such points still share one
    // index and the mesh doesn't come apart along that line.
    std::map<std::array<float, 3>, std::uint32_t> index;
    for (const Coloured& t : triangles) {
        export_test::MeshTriangle triangle{{}, Part::Land};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::array<float, 3>& p = t.corners[k];
            const auto [it, added] =
                index.try_emplace(p, static_cast<std::uint32_t>(mesh.points.size()));
            if (added) {
                mesh.points.push_back({static_cast<std::int32_t>(p[0]),
                                       static_cast<std::int32_t>(p[1]),
                                       static_cast<std::int32_t>(p[2])});
            }
            triangle.corners[k] = it->second;
        }
        mesh.triangles.push_back(triangle);
    }
    return mesh;
}

// Y up turns every point (x, y, z) into (x, z, -y), in the same order and colour, and what the
// OBJ and the PLY hold then is still a closed solid facing out: a turn, which a mirror such as
// (x, z, y) would not be. The header says which axis is up.
TEST(Formats, YUpTurnsTheSolidAboutTheXAxis) {
    struct Case {
        const char* name;
        // The two functions make one path for both formats: text writes the solid with the chosen
        // axis up, and triangles reads that output back.
        std::string (*text)(const exporter::Solid&, exporter::Up);
        std::vector<Coloured> (*triangles)(const std::string&);
        const char* saysUp;
    };
    const Case cases[] = {
        {"obj",
         [](const exporter::Solid& s, exporter::Up up) {
             return export_test::ObjText(s, "x.mtl", "x", up);
         },
         ObjTriangles, "# World units: X and Z on the ground, Y up\n"},
        {"ply",
         [](const exporter::Solid& s, exporter::Up up) { return export_test::PlyText(s, "x", up); },
         PlyTriangles, "comment world units, Y up\n"},
    };
    TerrainStateGuard guard;
    terrain::SeaLevel = 100;
    test_support::GenerateSeeded(4, 77);
    const std::optional<exporter::Solid> solid = exporter::Solid::Over(4, {200});
    ASSERT_TRUE(solid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Coloured> zUp = c.triangles(c.text(*solid, exporter::Up::Z));
        const std::string yText = c.text(*solid, exporter::Up::Y);
        const std::vector<Coloured> yUp = c.triangles(yText);
        ASSERT_EQ(yUp.size(), zUp.size());
        std::size_t differing = 0;
        for (std::size_t t = 0; t < yUp.size(); ++t) {
            differing += yUp[t].rgb != zUp[t].rgb;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::array<float, 3>& z = zUp[t].corners[k];
                // The point (3, 5, 7) must come back as (3, 7, -5). Corners are compared place by
                // place, so a writer that reversed the winding would fail here as well.
                differing += yUp[t].corners[k] != std::array<float, 3>{z[0], z[2], -z[1]};
            }
        }
        EXPECT_EQ(differing, 0u);
        // Only the turned triangles are checked, after being joined into shared points. The loop
        // above ties them to the Z-up ones, and this shows that they still close and face
        // outwards.
        export_test::ExpectClosedSolid(MeshOf(yUp));
        EXPECT_NE(yText.find(c.saysUp), std::string::npos);
    }
}

}  // namespace

#pragma once
// A solid collected whole, its points numbered as the indexed formats number them, and the checks
// that it bounds a solid: every edge is used once in each direction (so it belongs to exactly two
// triangles, wound consistently), no triangle is flat, and the enclosed volume is positive, which
// means the normals point outward. Also each format's bytes gathered into one string.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "export/mesh.h"
#include "export/obj.h"
#include "export/ply.h"
#include "export/point_numbers.h"
#include "export/solid.h"
#include "export/stl.h"

namespace export_test {

// Corners index Mesh::points.
struct MeshTriangle {
    std::array<std::uint32_t, 3> corners;
    exporter::Part part;
};

struct Mesh {
    std::vector<exporter::MeshPoint> points;
    std::vector<MeshTriangle> triangles;
    double step = 1;
    exporter::Units units = exporter::Units::World;
};

// The solid's triangles in order, or none when there is no solid.
inline Mesh Collected(const std::optional<exporter::Solid>& solid) {
    Mesh mesh;
    if (!solid) return mesh;
    mesh.step = solid->Step();
    mesh.units = solid->UnitsOf();
    exporter::PointNumbers numbers = solid->Numbers(1);
    solid->Walk([&](const exporter::SolidBlock& block) {
        numbers.Begin(block);
        for (const exporter::SolidTriangle& t : block.triangles) {
            MeshTriangle triangle{{}, t.part};
            for (std::size_t k = 0; k < 3; ++k) {
                const auto [number, first] = numbers.Number(t.corners[k].id);
                if (first) mesh.points.push_back(t.corners[k].point);
                triangle.corners[k] = number;
            }
            mesh.triangles.push_back(triangle);
        }
        return true;
    });
    return mesh;
}

inline Mesh SolidMesh(std::uint8_t depth, const exporter::SolidShape& shape) {
    return Collected(exporter::Solid::Over(depth, shape));
}

inline Mesh SolidMesh(const exporter::RefinedLattice& lattice, const exporter::SolidShape& shape) {
    return Collected(exporter::Solid::Over(lattice, shape));
}

// What a format writes, in one string.
template <typename Write>
std::string Gathered(Write&& write) {
    std::string bytes;
    write([&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}

inline std::string StlText(const exporter::Solid& solid, std::string_view description) {
    return Gathered(
        [&](const exporter::WriteBytes& w) { return exporter::WriteStl(solid, description, {w}); });
}

inline std::string ObjText(const exporter::Solid& solid, std::string_view mtl,
                           std::string_view description) {
    return Gathered([&](const exporter::WriteBytes& w) {
        return exporter::WriteObj(solid, mtl, description, {w});
    });
}

inline std::string PlyText(const exporter::Solid& solid, std::string_view description) {
    return Gathered(
        [&](const exporter::WriteBytes& w) { return exporter::WritePly(solid, description, {w}); });
}

// Six times the volume, by the divergence theorem over triangles from the origin.
inline double SixTimesVolume(const Mesh& mesh) {
    double sum = 0;
    for (const MeshTriangle& t : mesh.triangles) {
        const exporter::MeshPoint& a = mesh.points[t.corners[0]];
        const exporter::MeshPoint& b = mesh.points[t.corners[1]];
        const exporter::MeshPoint& c = mesh.points[t.corners[2]];
        sum += double(a.X) * (double(b.Y) * c.Z - double(b.Z) * c.Y) -
               double(a.Y) * (double(b.X) * c.Z - double(b.Z) * c.X) +
               double(a.Z) * (double(b.X) * c.Y - double(b.Y) * c.X);
    }
    return sum;
}

inline bool IsFlat(const exporter::MeshPoint& a, const exporter::MeshPoint& b,
                   const exporter::MeshPoint& c) {
    const long long ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const long long vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    return uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0;
}

inline void ExpectClosedSolid(const Mesh& mesh) {
    ASSERT_FALSE(mesh.triangles.empty());
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (const MeshTriangle& t : mesh.triangles) {
        EXPECT_FALSE(IsFlat(mesh.points[t.corners[0]], mesh.points[t.corners[1]],
                            mesh.points[t.corners[2]]));
        for (std::size_t k = 0; k < 3; ++k) ++directed[{t.corners[k], t.corners[(k + 1) % 3]}];
    }
    int faults = 0;
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        if (count != 1 || reverse == directed.end() || reverse->second != 1) ++faults;
    }
    EXPECT_EQ(faults, 0) << "edges not shared by exactly two consistently wound triangles";
    EXPECT_GT(SixTimesVolume(mesh), 0);
}

}  // namespace export_test

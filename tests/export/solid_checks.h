#pragma once
// Checks that a triangle mesh bounds a solid: every edge is used once in each direction (so it
// belongs to exactly two triangles, wound consistently), no triangle is flat, and the enclosed
// volume is positive, which means the normals point outward.

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "export/mesh.h"

namespace export_test {

// Six times the volume, by the divergence theorem over triangles from the origin.
inline double SixTimesVolume(const exporter::Mesh& mesh) {
    double sum = 0;
    for (const exporter::MeshTriangle& t : mesh.triangles) {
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

inline void ExpectClosedSolid(const exporter::Mesh& mesh) {
    ASSERT_FALSE(mesh.triangles.empty());
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (const exporter::MeshTriangle& t : mesh.triangles) {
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

/*
 * Builds a binary STL file in one string, looking up each triangle's corners by index and deriving
 * its normal from them.
 */
#include "export/stl.h"

#include <cmath>

#include "export/bytes.h"

namespace exporter {

std::string StlBytes(const Mesh& mesh, std::string_view description) {
    std::string out(description.substr(0, StlHeaderSize));
    out.resize(StlHeaderSize, ' ');
    PutU32LittleEndian(out, static_cast<std::uint32_t>(mesh.triangles.size()));
    for (const MeshTriangle& t : mesh.triangles) {
        const MeshPoint& a = mesh.points[t.corners[0]];
        const MeshPoint& b = mesh.points[t.corners[1]];
        const MeshPoint& c = mesh.points[t.corners[2]];
        const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
        const double vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
        // Cross product of the edges from a, so corner order decides the side it faces: (0,0,0),
        // (1,0,0), (0,1,0) give (0,0,1).
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        for (const double n : {nx, ny, nz}) PutF32LittleEndian(out, static_cast<float>(n / length));
        for (const MeshPoint* p : {&a, &b, &c}) {
            for (const std::int32_t v : {p->X, p->Y, p->Z}) {
                // Only corners need the step; a positive common scale cancels out of the unit
                // normal.
                PutF32LittleEndian(out, static_cast<float>(v * mesh.step));
            }
        }
        // Completes a 50-byte record (12 + 36 + 2), so two triangles make 84 + 100 = 184 bytes.
        PutU16LittleEndian(out, 0);
    }
    return out;
}

}  // namespace exporter

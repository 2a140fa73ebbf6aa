#include "export/stl.h"

#include <cmath>
#include <string>

#include "export/bytes.h"

namespace exporter {
namespace {

constexpr std::size_t TriangleSize = 50;

char* PutTriangle(char* at, const SolidTriangle& t, double step) {
    const MeshPoint& a = t.corners[0].point;
    const MeshPoint& b = t.corners[1].point;
    const MeshPoint& c = t.corners[2].point;
    const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const double vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Only a sliver that no repair could take away has no area, and no direction to give.
    for (const double n : {nx, ny, nz}) {
        at = PutF32LittleEndian(at, length > 0 ? static_cast<float>(n / length) : 0.0f);
    }
    for (const MeshPoint* p : {&a, &b, &c}) {
        for (const std::int32_t v : {p->X, p->Y, p->Z}) {
            at = PutF32LittleEndian(at, static_cast<float>(v * step));
        }
    }
    return PutU16LittleEndian(at, 0);
}

}  // namespace

bool WriteStl(const Solid& solid, std::string_view description, const StreamOutput& output) {
    BlockOutput out(output, solid.TriangleCount());
    std::string header(description.substr(0, StlHeaderSize));
    header.resize(StlHeaderSize, ' ');
    out.Append(header);
    out.Used(PutU32LittleEndian(out.Room(4), static_cast<std::uint32_t>(solid.TriangleCount())));
    const double step = solid.Step();
    return solid.Walk([&](const SolidBlock& block) {
        char* at = out.Room(block.triangles.size() * TriangleSize);
        for (const SolidTriangle& t : block.triangles) at = PutTriangle(at, t, step);
        out.Used(at);
        return out.Flush(block.triangles.size());
    }) && out.Finish();
}

}  // namespace exporter

// The vertices come from the solid in the order the faces first use them; a walk then writes the
// faces, numbering the vertices again the same way.

#include "export/ply.h"

#include <array>
#include <string>

#include "export/bytes.h"
#include "export/point_numbers.h"

namespace exporter {
namespace {

constexpr std::size_t VertexSize = 15;
constexpr std::size_t FaceSize = 13;

std::size_t SlotOf(Part part) { return static_cast<std::size_t>(part); }

char* PutVertex(char* at, const MeshPoint& point, Part part, Up up, float step) {
    const MeshPoint p = Oriented(point, up);
    for (const std::int32_t v : {p.X, p.Y, p.Z}) {
        at = PutF32LittleEndian(at, CoordinateOf(v, step));
    }
    const std::uint32_t rgb = PartColor(part);
    for (const int shift : {16, 8, 0}) *at++ = static_cast<char>((rgb >> shift) & 0xFFu);
    return at;
}

bool WriteVertices(const Solid& solid, Up up, BlockOutput& out) {
    const auto step = static_cast<float>(solid.Step());
    return solid.WalkPartVertices([&](std::span<const PartVertex> vertices) {
        char* at = out.Room(vertices.size() * VertexSize);
        for (const PartVertex& v : vertices) at = PutVertex(at, v.point, v.part, up, step);
        out.Used(at);
        return out.Flush(vertices.size());
    });
}

bool WriteFaces(const Solid& solid, BlockOutput& out) {
    PointNumbers numbers = solid.Numbers(PartCount);
    return solid.Walk([&](const SolidBlock& block) {
        numbers.Begin(block);
        char* at = out.Room(block.triangles.size() * FaceSize);
        for (const SolidTriangle& t : block.triangles) {
            // Numbered before any byte is stored, as a store through the bytes could reach the
            // numbers' own state and would have it read again for every corner.
            std::array<std::uint32_t, 3> face{};
            for (std::size_t k = 0; k < 3; ++k) {
                face[k] = numbers.Number(t.corners[k].id, SlotOf(t.part)).number;
            }
            *at++ = 3;
            for (const std::uint32_t n : face) at = PutU32LittleEndian(at, n);
        }
        out.Used(at);
        return out.Flush(block.triangles.size());
    });
}

}  // namespace

bool WritePly(const Solid& solid, std::string_view description, Up up, const StreamOutput& output) {
    const std::uint32_t vertices = solid.PartVertexCount();
    BlockOutput out(output, vertices + solid.TriangleCount());
    std::string header = "ply\nformat binary_little_endian 1.0\n";
    header.append("comment ").append(description).append("\n");
    header +=
        solid.UnitsOf() == Units::Millimetres ? "comment millimetres, " : "comment world units, ";
    header += up == Up::Z ? "Z up\n" : "Y up\n";
    header += "element vertex " + std::to_string(vertices) + "\n";
    header += "property float x\nproperty float y\nproperty float z\n"
              "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    header += "element face " + std::to_string(solid.TriangleCount()) + "\n";
    header += "property list uchar int vertex_indices\nend_header\n";
    out.Append(header);
    return WriteVertices(solid, up, out) && WriteFaces(solid, out) && out.Finish();
}

}  // namespace exporter

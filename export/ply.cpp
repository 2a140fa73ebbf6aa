#include "export/ply.h"

#include <limits>
#include <utility>
#include <vector>

#include "export/bytes.h"

namespace exporter {
namespace {

// A point carries at most one vertex of each part; Wall is the last part.
constexpr std::size_t PartCount = static_cast<std::size_t>(Part::Wall) + 1;
constexpr std::uint32_t Unnumbered = std::numeric_limits<std::uint32_t>::max();

std::size_t SlotOf(std::uint32_t corner, Part part) {
    return std::size_t{corner} * PartCount + static_cast<std::size_t>(part);
}

}  // namespace

std::string PlyBytes(const Mesh& mesh, std::string_view description) {
    // Number the (point, part) pairs in the order the faces first use them. A table with a slot
    // for every pair looks each one up at once, where a refined mesh has millions of them.
    std::vector<std::uint32_t> vertexOf(mesh.points.size() * PartCount, Unnumbered);
    std::vector<std::pair<std::uint32_t, Part>> vertices;
    for (const MeshTriangle& t : mesh.triangles) {
        for (const std::uint32_t corner : t.corners) {
            std::uint32_t& vertex = vertexOf[SlotOf(corner, t.part)];
            if (vertex == Unnumbered) {
                vertex = static_cast<std::uint32_t>(vertices.size());
                vertices.emplace_back(corner, t.part);
            }
        }
    }

    std::string out = "ply\nformat binary_little_endian 1.0\n";
    out.append("comment ").append(description).append("\n");
    out += mesh.units == Units::Millimetres ? "comment millimetres, Z up\n"
                                            : "comment world units, Z up\n";
    out += "element vertex " + std::to_string(vertices.size()) + "\n";
    out += "property float x\nproperty float y\nproperty float z\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    out += "element face " + std::to_string(mesh.triangles.size()) + "\n";
    out += "property list uchar int vertex_indices\nend_header\n";
    for (const auto& [corner, part] : vertices) {
        const MeshPoint& p = mesh.points[corner];
        for (const std::int32_t v : {p.X, p.Y, p.Z}) {
            PutF32LittleEndian(out, static_cast<float>(v * mesh.step));
        }
        const std::uint32_t rgb = PartColor(part);
        for (const int shift : {16, 8, 0}) out.push_back(static_cast<char>((rgb >> shift) & 0xFFu));
    }
    for (const MeshTriangle& t : mesh.triangles) {
        out.push_back(3);
        for (const std::uint32_t corner : t.corners) {
            PutU32LittleEndian(out, vertexOf[SlotOf(corner, t.part)]);
        }
    }
    return out;
}

}  // namespace exporter

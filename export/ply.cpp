#include "export/ply.h"

#include <map>
#include <utility>

#include "export/bytes.h"

namespace exporter {

std::string PlyBytes(const Mesh& mesh, std::string_view description) {
    // Number the (point, part) pairs in the order the faces first use them.
    std::map<std::pair<std::uint32_t, Part>, std::uint32_t> vertexOf;
    std::vector<std::pair<std::uint32_t, Part>> vertices;
    for (const MeshTriangle& t : mesh.triangles) {
        for (const std::uint32_t corner : t.corners) {
            const auto next = static_cast<std::uint32_t>(vertices.size());
            if (vertexOf.try_emplace({corner, t.part}, next).second) {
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
            PutU32LittleEndian(out, vertexOf.at({corner, t.part}));
        }
    }
    return out;
}

}  // namespace exporter

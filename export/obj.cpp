#include "export/obj.h"

#include <array>
#include <iomanip>
#include <sstream>

#include "export/decimal.h"

namespace exporter {
namespace {

struct Material {
    Part part;
    std::string_view name;
    std::string_view group;
};

// In this order in the file: the surface's two materials, then the walls.
constexpr std::array<Material, 3> Materials{{
    {Part::Land, "land", "surface"},
    {Part::Water, "water", "surface"},
    {Part::Wall, "walls", "walls"},
}};

}  // namespace

std::string ObjText(const Mesh& mesh, std::string_view mtlFileName, std::string_view description) {
    std::ostringstream out;
    out << "# " << description << "\n"
        << (mesh.units == Units::Millimetres ? "# Millimetres" : "# World units")
        << ": X and Y on the ground, Z up\n";
    if (!mtlFileName.empty()) out << "mtllib " << mtlFileName << "\n";
    // Every coordinate is exact as a float, as in the binary formats.
    const auto coordinate = [&mesh](std::int32_t v) {
        return Decimal(static_cast<float>(v * mesh.step));
    };
    for (const MeshPoint& p : mesh.points) {
        out << "v " << coordinate(p.X) << " " << coordinate(p.Y) << " " << coordinate(p.Z) << "\n";
    }
    std::string_view group;
    for (const Material& m : Materials) {
        if (m.group != group) out << "g " << (group = m.group) << "\n";
        out << "usemtl " << m.name << "\n";
        for (const MeshTriangle& t : mesh.triangles) {
            if (t.part != m.part) continue;
            // OBJ counts points from 1.
            out << "f " << t.corners[0] + 1 << " " << t.corners[1] + 1 << " " << t.corners[2] + 1
                << "\n";
        }
    }
    return out.str();
}

std::string MtlText() {
    std::ostringstream out;
    out << "# Varnello landscape materials, the screen's colours\n"
        << std::fixed << std::setprecision(4);
    for (const Material& m : Materials) {
        const std::uint32_t rgb = PartColor(m.part);
        out << "newmtl " << m.name << "\nKd " << ((rgb >> 16) & 0xFFu) / 255.0 << " "
            << ((rgb >> 8) & 0xFFu) / 255.0 << " " << (rgb & 0xFFu) / 255.0 << "\n";
    }
    return out.str();
}

}  // namespace exporter

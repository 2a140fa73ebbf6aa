// A walk numbers the points and writes each where it is first used; then a walk for each surface
// material writes its faces, numbering the points again the same way, and the first of them keeps
// the few faces of the walls for their group at the end.

#include "export/obj.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iomanip>
#include <sstream>

#include "export/decimal.h"
#include "export/point_numbers.h"
#include "export/step_decimal.h"

namespace exporter {
namespace {

struct Material {
    Part part;
    std::string_view group;
};

// In this order in the file: the surface's two materials, then the walls.
constexpr std::array<Material, 3> Materials{{
    {Part::Land, "surface"},
    {Part::Water, "surface"},
    {Part::Wall, "walls"},
}};

// Room for "f" and three numbers of up to ten digits.
constexpr std::size_t FaceRoom = 40;

char* PutText(char* at, std::string_view text) {
    for (const char c : text) *at++ = c;
    return at;
}

// Every coordinate is exact as a float, as in the binary formats.
void PutPoint(BlockOutput& out, const MeshPoint& point, Up up, const StepDecimal& decimal) {
    const MeshPoint p = Oriented(point, up);
    char* at = PutText(out.Room(3 * DecimalRoom + 8), "v");
    for (const std::int32_t v : {p.X, p.Y, p.Z}) {
        *at++ = ' ';
        at = decimal.Put(at, v);
    }
    *at++ = '\n';
    out.Used(at);
}

// OBJ counts points from 1.
char* PutFace(char* at, const std::array<std::uint32_t, 3>& points) {
    *at++ = 'f';
    for (const std::uint32_t n : points) {
        *at++ = ' ';
        at = std::to_chars(at, at + 10, n + 1).ptr;
    }
    *at++ = '\n';
    return at;
}

bool WritePoints(const Solid& solid, Up up, BlockOutput& out) {
    PointNumbers numbers = solid.Numbers(1);
    const StepDecimal decimal(solid.Step());
    return solid.Walk([&](const SolidBlock& block) {
        numbers.Begin(block);
        for (const SolidTriangle& t : block.triangles) {
            for (const SolidCorner& c : t.corners) {
                if (numbers.Number(c.id).first) PutPoint(out, c.point, up, decimal);
            }
        }
        return out.Flush(block.triangles.size());
    });
}

// Writes the faces of one part; the walls' faces, when asked for, go to walls instead.
bool WriteFaces(const Solid& solid, Part part, BlockOutput& out, std::string* walls) {
    PointNumbers numbers = solid.Numbers(1);
    return solid.Walk([&](const SolidBlock& block) {
        numbers.Begin(block);
        char* at = out.Room(block.triangles.size() * FaceRoom);
        for (const SolidTriangle& t : block.triangles) {
            std::array<std::uint32_t, 3> points{};
            for (std::size_t k = 0; k < 3; ++k) points[k] = numbers.Number(t.corners[k].id).number;
            if (t.part == part) at = PutFace(at, points);
            if (walls && t.part == Part::Wall) {
                char face[FaceRoom];
                walls->append(face, PutFace(face, points));
            }
        }
        out.Used(at);
        return out.Flush(block.triangles.size());
    });
}

// The walks of the faces below: one for each surface material with faces, or one for the walls
// alone when the surface has none.
std::uint64_t FaceWalks(const Solid& solid) {
    const std::uint64_t surface = std::uint64_t{solid.TriangleCount(Part::Land) > 0} +
                                  std::uint64_t{solid.TriangleCount(Part::Water) > 0};
    return std::max(surface, std::uint64_t{solid.TriangleCount(Part::Wall) > 0});
}

}  // namespace

bool WriteObj(const Solid& solid, std::string_view mtlFileName, std::string_view description, Up up,
              const StreamOutput& output) {
    // The points' walk and the faces'.
    BlockOutput out(output, solid.TriangleCount() * (1 + FaceWalks(solid)));
    out.Append("# ");
    out.Append(description);
    out.Append(solid.UnitsOf() == Units::Millimetres ? "\n# Millimetres" : "\n# World units");
    out.Append(up == Up::Z ? ": X and Y on the ground, Z up\n" : ": X and Z on the ground, Y up\n");
    if (!mtlFileName.empty()) {
        out.Append("mtllib ");
        out.Append(mtlFileName);
        out.Append("\n");
    }
    if (!WritePoints(solid, up, out)) return false;
    // A part without faces needs no walk; the walls' faces are few, and the first walk keeps them.
    std::string walls;
    bool wallsKept = false;
    std::string_view group;
    for (const Material& m : Materials) {
        if (m.group != group) {
            out.Append("g ");
            out.Append(group = m.group);
            out.Append("\n");
        }
        out.Append("usemtl ");
        out.Append(MaterialName(m.part));
        out.Append("\n");
        if (m.part == Part::Wall && wallsKept) {
            out.Append(walls);
        } else if (solid.TriangleCount(m.part) > 0) {
            std::string* keep = wallsKept || m.part == Part::Wall ? nullptr : &walls;
            if (!WriteFaces(solid, m.part, out, keep)) return false;
            wallsKept = true;
        }
    }
    return out.Finish();
}

std::string MtlText() {
    std::ostringstream out;
    out << "# Varnello landscape materials, the screen's colours\n"
        << std::fixed << std::setprecision(4);
    for (const Material& m : Materials) {
        const std::uint32_t rgb = PartColor(m.part);
        out << "newmtl " << MaterialName(m.part) << "\nKd " << ((rgb >> 16) & 0xFFu) / 255.0 << " "
            << ((rgb >> 8) & 0xFFu) / 255.0 << " " << (rgb & 0xFFu) / 255.0 << "\n";
    }
    return out.str();
}

}  // namespace exporter

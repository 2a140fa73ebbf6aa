/*
 * Writes the header and the triangle count first, then turns each block of a single walk into
 * fixed-size records, flushed before the next block comes. A failed flush ends the walk, and its
 * false becomes the result.
 */
#include "export/stl.h"

#include <string>

#include "export/bytes.h"
#include "export/facet_normal.h"

namespace exporter {
namespace {

// Twelve 4-byte floats, three of the normal and nine of the corners, and the 2-byte attribute: 48
// + 2.
constexpr std::size_t TriangleSize = 50;

char* PutTriangle(char* at, const SolidTriangle& t, float step) {
    const MeshPoint& a = t.corners[0].point;
    const MeshPoint& b = t.corners[1].point;
    const MeshPoint& c = t.corners[2].point;
    // Each component over the length, rounded once; a triangle of no area gives the zero vector,
    // which readers take as "work it out".
    const Normal n = NormalOf(a, b, c);
    const double length = n.Length();
    for (const double v : {n.x, n.y, n.z}) {
        at = PutF32LittleEndian(at, length > 0 ? static_cast<float>(v / length) : 0.0f);
    }
    for (const MeshPoint* p : {&a, &b, &c}) {
        for (const std::int32_t v : {p->X, p->Y, p->Z}) {
            at = PutF32LittleEndian(at, CoordinateOf(v, step));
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
    // The count precedes the triangles in the stream, so it is taken from the solid before the
    // walk.
    out.Used(PutU32LittleEndian(out.Room(4), static_cast<std::uint32_t>(solid.TriangleCount())));
    const auto step = static_cast<float>(solid.Step());
    return solid.Walk([&](const SolidBlock& block) {
        // Room for the whole block at once, as PutTriangle checks no bounds: 1000 triangles ask
        // for 50000 bytes.
        char* at = out.Room(block.triangles.size() * TriangleSize);
        for (const SolidTriangle& t : block.triangles) at = PutTriangle(at, t, step);
        out.Used(at);
        return out.Flush(block.triangles.size());
    }) && out.Finish();
}

}  // namespace exporter

// The BIN chunk holds the vertices, 24 bytes each (a position and a normal, three floats each,
// interleaved), three a triangle in the order of the walk, then the indices of each primitive in
// turn: land, water, walls. Indices are 16-bit while every vertex's number fits below the 65535
// that glTF keeps for restarting a strip, else 32-bit.

#include "export/gltf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "export/bytes.h"
#include "export/decimal.h"
#include "export/facet_normal.h"
#include "export/large_array.h"
#include "export/refine.h"
#include "terrain/grid.h"

namespace exporter {
namespace {

constexpr std::uint64_t VertexSize = 24;
constexpr std::uint64_t TriangleSize = 3 * VertexSize;
constexpr std::size_t HeaderSize = 12;
constexpr std::size_t ChunkHeaderSize = 8;

constexpr std::uint32_t Magic = 0x46546C67;      // "glTF"
constexpr std::uint32_t JsonChunk = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t BinChunk = 0x004E4942;   // "BIN\0"
constexpr std::uint32_t FloatComponent = 5126;
constexpr std::uint32_t ShortIndex = 5123;
constexpr std::uint32_t IntIndex = 5125;
constexpr std::uint32_t VertexTarget = 34962;  // ARRAY_BUFFER
constexpr std::uint32_t IndexTarget = 34963;   // ELEMENT_ARRAY_BUFFER

// The finest lattice's facets make at most three triangles each (a triangle and a quadrilateral
// of a split one), and its outline has at most two points a step, each with three triangles of
// wall and base: at 84 bytes a triangle (three vertices and three 32-bit indices), its file
// leaves room for 16 MiB of JSON within the 32-bit length of a GLB.
constexpr std::uint64_t FinestSide = std::uint64_t{1} << (terrain::MaxPlys - 1) << MaxRefine;
static_assert((3 * FinestSide * FinestSide + 18 * FinestSide) * (TriangleSize + 12) +
                      (std::uint64_t{1} << 24) <
                  std::uint64_t{1} << 32,
              "the finest solid fits in a GLB");

constexpr std::uint64_t Padded(std::uint64_t bytes) { return (bytes + 3) / 4 * 4; }

// Where the data lie in the BIN chunk.
struct Layout {
    std::uint64_t triangles;
    std::uint64_t indexSize;  // bytes
    std::uint32_t indexType;
    std::uint64_t vertexBytes;
    std::uint64_t indexBytes;
    std::uint64_t binBytes;  // padded
};

Layout LayoutOf(const Solid& solid) {
    const std::uint64_t triangles = solid.TriangleCount();
    const bool shortIndices = 3 * triangles <= std::numeric_limits<std::uint16_t>::max();
    const std::uint64_t indexSize = shortIndices ? 2 : 4;
    const std::uint64_t vertexBytes = triangles * TriangleSize;
    const std::uint64_t indexBytes = 3 * triangles * indexSize;
    return {triangles,   indexSize,  shortIndices ? ShortIndex : IntIndex,
            vertexBytes, indexBytes, Padded(vertexBytes + indexBytes)};
}

// An sRGB channel as the linear value that glTF's colour factors take.
double Linear(std::uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A colour factor to six decimals, as many as 8-bit channels need: "0", "0.215861".
std::string Factor(double v) { return Decimal(std::round(v * 1e6) / 1e6); }

// A coordinate as the float the data hold, written so that it reads back as exactly that float.
std::string Coordinate(std::int32_t v, double step) {
    return Decimal(static_cast<double>(static_cast<float>(v * step)));
}

std::string Vector(const MeshPoint& p, double step) {
    return "[" + Coordinate(p.X, step) + "," + Coordinate(p.Y, step) + "," + Coordinate(p.Z, step) +
           "]";
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char Hex[] = "0123456789abcdef";
            out += "\\u00";
            out += Hex[(c >> 4) & 0xF];
            out += Hex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The parts that have triangles, each a primitive, in the order of the file.
std::vector<Part> PrimitivesOf(const Solid& solid) {
    std::vector<Part> parts;
    for (std::size_t p = 0; p < PartCount; ++p) {
        if (solid.TriangleCount(static_cast<Part>(p)) > 0) parts.push_back(static_cast<Part>(p));
    }
    return parts;
}

// The scene: one node with the mesh, a primitive and a material for each part that has
// triangles, the BIN's two views (the vertices, then the indices) and their accessors (the
// positions with their bounds, the normals, then each primitive's indices).
std::string Json(const Solid& solid, const Layout& layout, const GlbFacts& facts) {
    std::string primitives, materials, indices;
    std::uint64_t offset = 0;
    const std::vector<Part> parts = PrimitivesOf(solid);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Part part = parts[k];
        const std::uint64_t triangles = solid.TriangleCount(part);
        const std::string comma = k == 0 ? "" : ",";
        primitives += comma + R"({"attributes":{"POSITION":0,"NORMAL":1},"indices":)" +
                      std::to_string(2 + k) + R"(,"material":)" + std::to_string(k) + "}";
        const std::uint32_t rgb = PartColor(part);
        materials += comma + R"({"name":")" + std::string(MaterialName(part)) +
                     R"(","pbrMetallicRoughness":{"baseColorFactor":[)";
        for (const int shift : {16, 8, 0}) materials += Factor(Linear(rgb >> shift & 0xFFu)) + ",";
        materials += R"(1],"metallicFactor":0}})";
        indices += R"(,{"bufferView":1,"byteOffset":)" + std::to_string(offset) +
                   R"(,"componentType":)" + std::to_string(layout.indexType) + R"(,"count":)" +
                   std::to_string(3 * triangles) + R"(,"type":"SCALAR"})";
        offset += 3 * triangles * layout.indexSize;
    }

    std::string json = R"({"asset":{"version":"2.0","generator":)" + JsonString(facts.generator) +
                       R"(,"extras":{"description":)" + JsonString(facts.description) + "}},";
    json += R"("scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"landscape","mesh":0)";
    if (solid.UnitsOf() == Units::Millimetres) json += R"(,"scale":[0.001,0.001,0.001])";
    json += R"(}],"meshes":[{"name":"landscape","primitives":[)" + primitives + "]}],";
    json += R"("materials":[)" + materials + "],";
    json += R"("buffers":[{"byteLength":)" + std::to_string(layout.binBytes) + "}],";
    json += R"("bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(layout.vertexBytes) +
            R"(,"byteStride":24,"target":)" + std::to_string(VertexTarget) + "},";
    json += R"({"buffer":0,"byteOffset":)" + std::to_string(layout.vertexBytes) +
            R"(,"byteLength":)" + std::to_string(layout.indexBytes) + R"(,"target":)" +
            std::to_string(IndexTarget) + "}],";
    // Turned Y up, the least Z is the least -Y, the most Y turned.
    const MeshBox box = solid.Bounds();
    const MeshPoint least = Oriented({box.least.X, box.most.Y, box.least.Z}, Up::Y);
    const MeshPoint most = Oriented({box.most.X, box.least.Y, box.most.Z}, Up::Y);
    const std::string vertices = std::to_string(3 * layout.triangles);
    const std::string floats = R"("componentType":)" + std::to_string(FloatComponent);
    json += R"("accessors":[{"bufferView":0,)" + floats + R"(,"count":)" + vertices +
            R"(,"type":"VEC3","min":)" + Vector(least, solid.Step()) + R"(,"max":)" +
            Vector(most, solid.Step()) + "},";
    json += R"({"bufferView":0,"byteOffset":12,)" + floats + R"(,"count":)" + vertices +
            R"(,"type":"VEC3"})" + indices + "]}";
    return json;
}

// A triangle's three vertices, turned Y up, each with the triangle's normal; one of no area
// takes the up direction, as glTF asks every normal to be of unit length. A float's precision is
// all a normal needs, which one division gives.
char* PutTriangle(char* at, const SolidTriangle& t, float step) {
    std::array<MeshPoint, 3> p{};
    for (std::size_t k = 0; k < 3; ++k) p[k] = Oriented(t.corners[k].point, Up::Y);
    const Normal n = NormalOf(p[0], p[1], p[2]);
    const double length = n.Length();
    std::array<float, 3> normal{0, 1, 0};
    if (length > 0) {
        const double inverse = 1 / length;
        normal = {static_cast<float>(n.x * inverse), static_cast<float>(n.y * inverse),
                  static_cast<float>(n.z * inverse)};
    }
    for (const MeshPoint& corner : p) {
        for (const std::int32_t v : {corner.X, corner.Y, corner.Z}) {
            at = PutF32LittleEndian(at, CoordinateOf(v, step));
        }
        for (const float component : normal) at = PutF32LittleEndian(at, component);
    }
    return at;
}

// Keeps each triangle's part in parts, one for each triangle the solid counts.
bool WriteVertices(const Solid& solid, BlockOutput& out, std::span<Part> parts) {
    const auto step = static_cast<float>(solid.Step());
    std::size_t kept = 0;
    return solid.Walk([&](const SolidBlock& block) {
        if (block.triangles.size() > parts.size() - kept) return false;
        char* at = out.Room(block.triangles.size() * TriangleSize);
        Part* part = &parts[kept];
        for (const SolidTriangle& t : block.triangles) {
            at = PutTriangle(at, t, step);
            *part++ = t.part;
        }
        kept += block.triangles.size();
        out.Used(at);
        return out.Flush(block.triangles.size());
    });
}

// Every triangle's numbers, kept only for the part's triangles, without a branch that the parts
// of a coast would mispredict.
template <typename Index, char* (*Put)(char*, Index)>
char* PutEach(char* at, std::span<const Part> parts, Part part, std::size_t from, std::size_t to) {
    for (std::size_t t = from; t < to; ++t) {
        char* next = at;
        for (std::size_t k = 0; k < 3; ++k) next = Put(next, static_cast<Index>(3 * t + k));
        at = parts[t] == part ? next : at;
    }
    return at;
}

// The numbers of the vertices of the part's triangles, a stretch of triangles at a time. The
// parts are read eight at a time: eight of another part, as most are in the passes of the water
// and the walls, are passed over, and eight of this one written at once.
template <typename Index, char* (*Put)(char*, Index)>
bool WriteIndices(std::span<const Part> parts, Part part, BlockOutput& out) {
    constexpr std::size_t Stretch = std::size_t{1} << 14;
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    const std::uint64_t all = Ones * static_cast<std::uint64_t>(part);
    for (std::size_t start = 0; start < parts.size(); start += Stretch) {
        const std::size_t end = std::min(parts.size(), start + Stretch);
        char* at = out.Room((end - start) * 3 * sizeof(Index));
        std::size_t t = start;
        for (; t + 8 <= end; t += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, &parts[t], sizeof eight);
            const std::uint64_t differ = eight ^ all;  // a zero byte where the part is this one
            if (differ == 0) {
                for (std::size_t k = 3 * t; k < 3 * (t + 8); ++k)
                    at = Put(at, static_cast<Index>(k));
            } else if (((differ - Ones) & ~differ & (Ones << 7)) != 0) {
                at = PutEach<Index, Put>(at, parts, part, t, t + 8);
            }
        }
        at = PutEach<Index, Put>(at, parts, part, t, end);
        out.Used(at);
        if (!out.Flush(end - start)) return false;
    }
    return true;
}

}  // namespace

bool WriteGlb(const Solid& solid, const GlbFacts& facts, const StreamOutput& output) {
    const Layout layout = LayoutOf(solid);
    std::string json = Json(solid, layout, facts);
    json.resize(Padded(json.size()), ' ');
    const std::uint64_t length = HeaderSize + 2 * ChunkHeaderSize + json.size() + layout.binBytes;
    if (length > std::numeric_limits<std::uint32_t>::max()) return false;

    const std::vector<Part> primitives = PrimitivesOf(solid);
    BlockOutput out(output, layout.triangles * (1 + primitives.size()));
    char* at = out.Room(HeaderSize + ChunkHeaderSize);
    at = PutU32LittleEndian(at, Magic);
    at = PutU32LittleEndian(at, 2);
    at = PutU32LittleEndian(at, static_cast<std::uint32_t>(length));
    at = PutU32LittleEndian(at, static_cast<std::uint32_t>(json.size()));
    out.Used(PutU32LittleEndian(at, JsonChunk));
    out.Append(json);
    at = PutU32LittleEndian(out.Room(ChunkHeaderSize), static_cast<std::uint32_t>(layout.binBytes));
    out.Used(PutU32LittleEndian(at, BinChunk));

    // A byte a triangle, many megabytes beside the solid's, written once and read by each
    // primitive.
    const LargeArray<Part> partsKept(layout.triangles, Pages::Ordinary);
    const std::span<Part> parts(partsKept.Data(), layout.triangles);
    if (!WriteVertices(solid, out, parts)) return false;
    for (const Part part : primitives) {
        const bool written =
            layout.indexSize == 2
                ? WriteIndices<std::uint16_t, PutU16LittleEndian>(parts, part, out)
                : WriteIndices<std::uint32_t, PutU32LittleEndian>(parts, part, out);
        if (!written) return false;
    }
    out.Append(std::string(layout.binBytes - layout.vertexBytes - layout.indexBytes, '\0'));
    return out.Finish();
}

}  // namespace exporter

/*
 * Turns the bytes of a GLB into its JSON and, for each primitive of the first mesh, a plain list
 * of triangles, so that tests can compare corners without knowing how the file shares its
 * vertices. ReadGlb checks the container before it follows anything in the JSON; then Elements
 * cuts an accessor into byte strings, Vectors decodes those into floats, and ReadGlb joins
 * positions and normals through the indices. The helpers report failure as an empty optional, and
 * ReadGlb adds the reason.
 */
#pragma once
// A binary glTF read back as a viewer reads it: the header and the two chunks checked against
// the bytes, the JSON parsed by Qt, and each primitive's triangles gathered through its indices
// and the accessors, buffer views and strides that the JSON declares, whatever they are.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace export_test {

struct GlbCorner {
    std::array<float, 3> position;
    std::array<float, 3> normal;
};

// Triangles stand in the order of the indices, and each corner is a copy, so a vertex that several
// triangles share appears once for each use.
struct GlbPrimitive {
    std::string material;
    std::array<double, 4> colour;  // the material's baseColorFactor
    int indexType;                 // the indices' componentType
    std::vector<std::array<GlbCorner, 3>> triangles;
};

struct GlbRead {
    QJsonObject json;
    std::vector<GlbPrimitive> primitives;
};

namespace glb_detail {

// Reads four bytes as little-endian whatever the host's order, starting from the highest: 01 02 00
// 00 gives 513. The cast to an unsigned byte keeps values from 0x80 up from being sign-extended
// over the others. The caller must make sure that at + 4 is within the bytes.
inline std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) {
        v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    }
    return v;
}

// The bytes of an accessor's elements, each of `size` bytes, through its buffer view; none when
// they do not lie inside the buffer.
inline std::optional<std::vector<std::string>> Elements(const QJsonObject& json,
                                                        const std::string& bin, int accessor,
                                                        std::size_t size) {
    const QJsonObject a = json["accessors"].toArray()[accessor].toObject();
    const QJsonObject view = json["bufferViews"].toArray()[a["bufferView"].toInt()].toObject();
    // A missing stride reads as 0, which stands for elements packed one after the other; the loop
    // then steps by their size.
    const auto stride = static_cast<std::size_t>(view["byteStride"].toInteger(0));
    const auto start =
        static_cast<std::size_t>(view["byteOffset"].toInteger(0) + a["byteOffset"].toInteger(0));
    const auto viewEnd =
        static_cast<std::size_t>(view["byteOffset"].toInteger(0) + view["byteLength"].toInteger());
    std::vector<std::string> elements;
    for (qint64 k = 0; k < a["count"].toInteger(); ++k) {
        const std::size_t at = start + static_cast<std::size_t>(k) * (stride ? stride : size);
        // Only the element itself has to fit, not a whole stride after it: 12-byte elements with
        // stride 24 from offset 12 put the second at 36, and a view ending at 48 holds it. An
        // accessor with a count of 0 gives an empty list, not a failure.
        if (at + size > viewEnd || viewEnd > bin.size()) return std::nullopt;
        elements.push_back(bin.substr(at, size));
    }
    return elements;
}

inline std::optional<std::vector<std::array<float, 3>>> Vectors(const QJsonObject& json,
                                                                const std::string& bin,
                                                                int accessor) {
    const auto elements = Elements(json, bin, accessor, 12);
    if (!elements) return std::nullopt;
    std::vector<std::array<float, 3>> vectors;
    for (const std::string& e : *elements) {
        std::array<float, 3>& v = vectors.emplace_back();
        for (std::size_t c = 0; c < 3; ++c) {
            // The bits are assembled as an integer first and then copied, which gives the float
            // without an aliasing or alignment problem.
            const std::uint32_t bits = U32(e, 4 * c);
            std::memcpy(&v[c], &bits, sizeof bits);
        }
    }
    return vectors;
}

}  // namespace glb_detail

// None, with the reason, when the bytes are not a GLB whose every length and offset holds.
inline std::optional<GlbRead> ReadGlb(const std::string& bytes, std::string& why) {
    using glb_detail::U32;
    // 28 bytes are the 12-byte header and the two chunks' 8-byte headers. The size is tested
    // first, so the fixed offsets read here and below exist.
    if (bytes.size() < 28 || bytes.substr(0, 4) != "glTF" || U32(bytes, 4) != 2) {
        why = "no GLB header of version 2";
        return std::nullopt;
    }
    const std::uint32_t jsonLength = U32(bytes, 12);
    // The length is widened before the sum so that a huge value cannot wrap in 32 bits. The 8
    // leaves room for the BIN chunk's header, which is read next: a JSON length of 100 puts it at
    // 120 and its data at 128.
    if (U32(bytes, 8) != bytes.size() || jsonLength % 4 != 0 || bytes.substr(16, 4) != "JSON" ||
        20 + std::size_t{jsonLength} + 8 > bytes.size()) {
        why = "the header's length or the JSON chunk does not fit the bytes";
        return std::nullopt;
    }
    const std::size_t binAt = 20 + std::size_t{jsonLength};
    const std::uint32_t binLength = U32(bytes, binAt);
    if (bytes.substr(binAt + 4, 4) != std::string("BIN\0", 4) || binLength % 4 != 0 ||
        binAt + 8 + binLength != bytes.size()) {
        why = "the BIN chunk does not end the file";
        return std::nullopt;
    }
    GlbRead read;
    QJsonParseError error{};
    read.json =
        QJsonDocument::fromJson(QByteArray::fromStdString(bytes.substr(20, jsonLength)), &error)
            .object();
    const std::string bin = bytes.substr(binAt + 8, binLength);
    // The buffer's length must equal the chunk's exactly, so one that leaves out the chunk's
    // padding is refused too.
    if (error.error != QJsonParseError::NoError ||
        read.json["buffers"].toArray()[0].toObject()["byteLength"].toInteger() != binLength) {
        why = "the JSON does not parse, or its buffer is not the BIN chunk";
        return std::nullopt;
    }
    const QJsonArray materials = read.json["materials"].toArray();
    for (const QJsonValue p : read.json["meshes"].toArray()[0].toObject()["primitives"].toArray()) {
        const QJsonObject primitive = p.toObject();
        const QJsonObject attributes = primitive["attributes"].toObject();
        const int indices = primitive["indices"].toInt();
        const int type =
            read.json["accessors"].toArray()[indices].toObject()["componentType"].toInt();
        const auto positions = glb_detail::Vectors(read.json, bin, attributes["POSITION"].toInt());
        const auto normals = glb_detail::Vectors(read.json, bin, attributes["NORMAL"].toInt());
        // 5123 is glTF's unsigned short, two bytes an index; other types are read as four.
        const auto numbers = glb_detail::Elements(read.json, bin, indices, type == 5123 ? 2 : 4);
        if (!positions || !normals || !numbers || numbers->size() % 3 != 0) {
            why = "an accessor of a primitive lies outside its buffer view";
            return std::nullopt;
        }
        const QJsonObject material = materials[primitive["material"].toInt()].toObject();
        const QJsonArray factor = material["pbrMetallicRoughness"]["baseColorFactor"].toArray();
        // The reference stays valid while the triangles are added, because nothing else is
        // appended to the primitives until the next round.
        GlbPrimitive& out =
            read.primitives.emplace_back(GlbPrimitive{material["name"].toString().toStdString(),
                                                      {factor[0].toDouble(), factor[1].toDouble(),
                                                       factor[2].toDouble(), factor[3].toDouble()},
                                                      type,
                                                      {}});
        for (std::size_t k = 0; k < numbers->size(); k += 3) {
            std::array<GlbCorner, 3>& triangle = out.triangles.emplace_back();
            for (std::size_t c = 0; c < 3; ++c) {
                const std::string& n = (*numbers)[k + c];
                const std::size_t v =
                    type == 5123
                        ? (static_cast<std::uint8_t>(n[1]) << 8 | static_cast<std::uint8_t>(n[0]))
                        : U32(n, 0);
                // One index picks from both lists, whose lengths come from separate accessors, so
                // it is checked against each.
                if (v >= positions->size() || v >= normals->size()) {
                    why = "an index past the vertices";
                    return std::nullopt;
                }
                triangle[c] = {(*positions)[v], (*normals)[v]};
            }
        }
    }
    return read;
}

}  // namespace export_test

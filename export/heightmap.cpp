// Why the mapping can be undone exactly: over a range R = highest - lowest of at most 65534 the
// grays step by 65534 / R >= 1, and the rounding moves a gray by at most 1/2, which maps back to
// at most R / 131068 < 1/2 of a height unit (none at all when R = 65534). Rounding the inverse
// therefore lands on the height itself. Only the one range the 16-bit heights allow beyond that,
// R = 65535, has more heights than grays; the sidecar says so.

#include "export/heightmap.h"

#include <algorithm>
#include <span>

#include "export/bytes.h"
#include "terrain/grid.h"

namespace exporter {
namespace {

constexpr std::int64_t GraySteps = 65534;

// Heights come from any file; widen before subtracting.
std::int64_t Range(const Heightmap& map) { return std::int64_t{map.highest} - map.lowest; }

}  // namespace

std::uint16_t GrayOf(std::int16_t z, std::int16_t lowest, std::int16_t highest) {
    const std::int64_t range = std::int64_t{highest} - lowest;
    if (range == 0) return 1;
    const std::int64_t offset = std::int64_t{z} - lowest;
    return static_cast<std::uint16_t>(1 + (2 * offset * GraySteps + range) / (2 * range));
}

Heightmap MakeHeightmap() {
    const auto landscape = std::span(terrain::VertexGrid).first(terrain::VertexCount);
    const auto [low, high] = std::ranges::minmax(landscape, {}, &terrain::TVertex::Z);
    Heightmap map{static_cast<std::uint16_t>(terrain::GridSize + 1), {}, low.Z, high.Z};
    map.gray.assign(std::size_t{map.side} * map.side, 0);
    for (std::int32_t i = 0; i <= terrain::GridSize; ++i) {
        for (std::int32_t j = 0; i + j <= terrain::GridSize; ++j) {
            const terrain::TVertex v =
                terrain::GetVertex(terrain::MakeAddr(i, j, terrain::GridSize - i - j));
            map.gray[static_cast<std::size_t>(i) * map.side + static_cast<std::size_t>(j)] =
                GrayOf(v.Z, map.lowest, map.highest);
        }
    }
    return map;
}

std::string PgmBytes(const Heightmap& map) {
    std::string out =
        "P5\n" + std::to_string(map.side) + " " + std::to_string(map.side) + "\n65535\n";
    for (const std::uint16_t g : map.gray) PutU16BigEndian(out, g);
    return out;
}

std::string SidecarJson(const Heightmap& map, const SidecarFacts& facts) {
    const bool exact = Range(map) <= GraySteps;
    std::string out = "{\n";
    out += "  \"plys\": " + std::to_string(facts.plys) + ",\n";
    if (facts.seed) out += "  \"seed\": " + std::to_string(*facts.seed) + ",\n";
    out += "  \"sea_level\": " + std::to_string(facts.seaLevel) + ",\n";
    out += "  \"world_scale\": " + std::to_string(facts.worldScale) + ",\n";
    out += "  \"lowest\": " + std::to_string(map.lowest) + ",\n";
    out += "  \"highest\": " + std::to_string(map.highest) + ",\n";
    out += "  \"width\": " + std::to_string(map.side) + ",\n";
    out += "  \"height\": " + std::to_string(map.side) + ",\n";
    out += "  \"gray_to_height\": \"pixel (row I, column J) is the lattice vertex I steps toward "
           "corner C "
           "and J toward corner A; gray 0 lies outside the triangle; otherwise "
           "height = lowest + round((gray - 1) * (highest - lowest) / 65534), halves rounded up, "
           "in world units; a flat landscape is gray 1 throughout, height = lowest";
    if (!exact) {
        out +=
            "; the range 65535 has one height more than there are grays: heights lowest + 32767 "
            "and "
            "lowest + 32768 share gray 32768 and read back as lowest + 32768, every other height "
            "reads back exactly";
    }
    out += "\",\n";
    out += std::string("  \"exact\": ") + (exact ? "true" : "false") + "\n}\n";
    return out;
}

}  // namespace exporter

#pragma once
// The GeoTIFF keys of a raster: how it lies on the ground, told as numbered keys that a GeoTIFF
// carries in two TIFF tags, the key directory (SHORTs) and the texts its keys point into (ASCII).
// The numbers are the GeoTIFF format's own; keys of double values, which go into a third tag,
// are not needed here.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace exporter {

// The TIFF tags that hold the keys.
inline constexpr std::uint16_t GeoKeyDirectoryTag = 34735;
inline constexpr std::uint16_t GeoAsciiParamsTag = 34737;

enum class GeoKeyId : std::uint16_t {
    GTModelType = 1024,      // the kind of coordinate system
    GTRasterType = 1025,     // whether a pixel is an area or a point
    GTCitation = 1026,       // the text that names the system
    ProjLinearUnits = 3076,  // the unit of length, an EPSG code
};

// A key's value: one SHORT, or a text.
struct GeoKey {
    GeoKeyId id;
    std::variant<std::uint16_t, std::string> value;
};

// What the two tags hold.
struct GeoKeyTags {
    std::vector<std::uint16_t> directory;
    std::string asciiParams;  // empty when no key is a text
};

// The tags of the keys, one of each id, in any order; none when a text holds the '|' that ends
// it or a NUL, or the texts are too long for the directory's SHORT counts and offsets.
std::optional<GeoKeyTags> EncodeGeoKeys(std::vector<GeoKey> keys);

}  // namespace exporter

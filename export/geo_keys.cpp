// The key directory is an array of SHORTs: a header of four, then four for each key, the keys in
// ascending order of their ids.
//
//   header   KeyDirectoryVersion 1, KeyRevision 1, MinorRevision 0, NumberOfKeys
//   each key KeyID, TIFFTagLocation, Count, Value_Offset
//
// A key of one SHORT keeps it in Value_Offset, its location 0 saying that the entry holds the
// value itself. A text key's location is the GeoAsciiParamsTag, whose texts follow one another,
// each ended by '|': its count is the text's length with the '|', its offset where the text
// starts. libtiff ends the tag's whole string with the NUL of every TIFF ASCII value.

#include "export/geo_keys.h"

#include <algorithm>
#include <limits>

namespace exporter {
namespace {

constexpr std::uint16_t KeyDirectoryVersion = 1;
constexpr std::uint16_t KeyRevision = 1;
constexpr std::uint16_t MinorRevision = 0;
// The location of a value held in the key's own entry.
constexpr std::uint16_t InTheEntry = 0;
constexpr char TextEnd = '|';
constexpr std::size_t MostShort = std::numeric_limits<std::uint16_t>::max();

}  // namespace

std::optional<GeoKeyTags> EncodeGeoKeys(std::vector<GeoKey> keys) {
    std::ranges::sort(keys, {}, &GeoKey::id);
    GeoKeyTags tags;
    tags.directory = {KeyDirectoryVersion, KeyRevision, MinorRevision,
                      static_cast<std::uint16_t>(keys.size())};
    for (const GeoKey& key : keys) {
        const auto id = static_cast<std::uint16_t>(key.id);
        if (const auto* value = std::get_if<std::uint16_t>(&key.value)) {
            tags.directory.insert(tags.directory.end(), {id, InTheEntry, 1, *value});
            continue;
        }
        const std::string& text = std::get<std::string>(key.value);
        const std::size_t offset = tags.asciiParams.size();
        constexpr char unwritable[] = {TextEnd, '\0'};
        if (text.find_first_of(std::string_view(unwritable, 2)) != std::string::npos ||
            offset > MostShort || text.size() + 1 > MostShort) {
            return std::nullopt;
        }
        tags.directory.insert(tags.directory.end(),
                              {id, GeoAsciiParamsTag, static_cast<std::uint16_t>(text.size() + 1),
                               static_cast<std::uint16_t>(offset)});
        tags.asciiParams += text;
        tags.asciiParams += TextEnd;
    }
    return tags;
}

}  // namespace exporter

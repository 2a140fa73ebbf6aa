/*
 * Checks how EncodeGeoKeys turns a list of keys into a directory of SHORTs and one string of
 * texts. The first test compares both outputs exactly for lists that can be encoded; the second
 * expects no value when a text's characters, length or offset do not fit.
 */
#include "export/geo_keys.h"

#include <gtest/gtest.h>

namespace {

using exporter::GeoKeyId;

TEST(GeoKeys, DirectoryListsTheKeysByIdWithTheirTextsInTheAsciiParams) {
    struct Case {
        const char* why;
        std::vector<exporter::GeoKey> keys;
        std::vector<std::uint16_t> directory;
        std::string asciiParams;
    };
    // After the header, whose last SHORT counts the keys, each key takes four: id, location,
    // count, value. A number has location 0 and stands last itself; a text has 34737 there and
    // ends with its offset into asciiParams. So "wgs" after "ab|" gets count 4, offset 3.
    const Case cases[] = {
        {"no keys: the header alone", {}, {1, 1, 0, 0}, ""},
        {"SHORTs kept in their entries, location 0",
         {{GeoKeyId::GTModelType, std::uint16_t{32767}},
          {GeoKeyId::GTRasterType, std::uint16_t{1}}},
         {1, 1, 0, 2, 1024, 0, 1, 32767, 1025, 0, 1, 1},
         ""},
        {"given out of order, sorted by id; the text's count has its '|'",
         {{GeoKeyId::ProjLinearUnits, std::uint16_t{9001}},
          {GeoKeyId::GTCitation, "local"},
          {GeoKeyId::GTModelType, std::uint16_t{32767}}},
         {1, 1, 0, 3, 1024, 0, 1, 32767, 1026, 34737, 6, 0, 3076, 0, 1, 9001},
         "local|"},
        {"two texts, the second a geographic citation (2049): it starts after the first's '|'",
         {{GeoKeyId::GTCitation, "ab"},
          {GeoKeyId::GTRasterType, std::uint16_t{1}},
          {static_cast<GeoKeyId>(2049), "wgs"}},
         {1, 1, 0, 3, 1025, 0, 1, 1, 1026, 34737, 3, 0, 2049, 34737, 4, 3},
         "ab|wgs|"},
        {"an empty text is its '|' alone",
         {{GeoKeyId::GTCitation, ""}},
         {1, 1, 0, 1, 1026, 34737, 1, 0},
         "|"},
        {"the longest text and, after it, the last offset a SHORT holds",
         {{GeoKeyId::GTCitation, std::string(65534, 'x')}, {static_cast<GeoKeyId>(2049), "a"}},
         {1, 1, 0, 2, 1026, 34737, 65535, 0, 2049, 34737, 2, 65535},
         std::string(65534, 'x') + "|a|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<exporter::GeoKeyTags> tags = exporter::EncodeGeoKeys(c.keys);
        // ASSERT rather than EXPECT, since the lines below dereference the optional.
        ASSERT_TRUE(tags.has_value());
        EXPECT_EQ(tags->directory, c.directory);
        EXPECT_EQ(tags->asciiParams, c.asciiParams);
    }
}

TEST(GeoKeys, TextsTheDirectoryCannotHoldAreRefused) {
    struct Case {
        const char* why;
        std::vector<exporter::GeoKey> keys;
    };
    // The '|' counts too: 65535 characters make a count of 65536, one too many, while 65534 still
    // fit. The text with the NUL needs its explicit length, or the string would stop at "a".
    const Case cases[] = {
        {"a '|' would end the text early", {{GeoKeyId::GTCitation, "a|b"}}},
        {"a NUL would end the tag's string", {{GeoKeyId::GTCitation, std::string("a\0b", 3)}}},
        {"a count past 65535", {{GeoKeyId::GTCitation, std::string(65535, 'x')}}},
        {"an offset past 65535: the third text, a projected citation (3073), starts at 65537",
         {{GeoKeyId::GTCitation, std::string(65534, 'x')},
          {static_cast<GeoKeyId>(2049), "a"},
          {static_cast<GeoKeyId>(3073), "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(exporter::EncodeGeoKeys(c.keys).has_value());
    }
}

}  // namespace

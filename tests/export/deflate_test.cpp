// Streams read back by zlib's inflate, which checks every block header, code, length and
// distance and the Adler-32 checksum: the rows must come back byte for byte, with nothing after
// the stream's end.

#include "export/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using exporter::RowDeflater;
using exporter::RowMatches;

// What the rows are made of.
enum class Kind : std::uint8_t {
    Noise,      // random bytes: literals only, every byte value
    Filled,     // every byte 255, which also drives the checksum's sums highest
    Runs,       // runs of 1 to 300 bytes of four values
    Pixels,     // runs of 1 to 60 pixels of runDistance bytes, of four pixel values
    LikeAbove,  // noise in the first row, each row after it the row above with a few bytes changed
    // A heightmap's rows of flat facets after its filter: a filter byte, then two bytes a pixel, a
    // zero and the rounded slope of the facet, which alternates between two values as a plane
    // of a fractional slope does. Facets 16 pixels wide; each row starts its slopes elsewhere.
    Facets,
};

std::vector<std::uint8_t> MakeBytes(Kind kind, std::size_t rowBytes, std::size_t rows,
                                    std::size_t runDistance, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    std::vector<std::uint8_t> bytes(rowBytes * rows);
    switch (kind) {
    case Kind::Noise:
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(below(256));
        break;
    case Kind::Filled:
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{255});
        break;
    case Kind::Runs:
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t end = std::min(bytes.size(), i + 1 + below(300));
            const auto value = static_cast<std::uint8_t>(below(4) * 60);
            for (; i < end; ++i) bytes[i] = value;
        }
        break;
    case Kind::Pixels: {
        std::vector<std::uint8_t> pixel(runDistance);
        for (std::size_t i = 0; i < bytes.size();) {
            for (std::uint8_t& b : pixel) b = static_cast<std::uint8_t>(below(4) * 70 + 1);
            const std::size_t end = std::min(bytes.size(), i + runDistance * (1 + below(60)));
            for (; i < end; ++i) bytes[i] = pixel[i % runDistance];
        }
        break;
    }
    case Kind::LikeAbove:
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const bool changed = i < rowBytes || below(40) == 0;
            bytes[i] = changed ? static_cast<std::uint8_t>(below(256)) : bytes[i - rowBytes];
        }
        break;
    case Kind::Facets:
        for (std::size_t y = 0; y < rows; ++y) {
            std::uint8_t* row = bytes.data() + y * rowBytes;
            row[0] = 4;
            for (std::size_t i = 1; i < rowBytes; ++i) {
                const std::size_t x = (i - 1) / 2;
                const double slope = 3.0 + 0.37 * static_cast<double>((x / 16 + y / 16) % 7);
                const auto height = [&](std::size_t at) {
                    return static_cast<long>(slope * static_cast<double>(at) + 0.71 * double(y));
                };
                row[i] = i % 2 == 1 ? 0 : static_cast<std::uint8_t>(height(x + 1) - height(x));
            }
        }
        break;
    }
    return bytes;
}

// The stream of these rows.
std::string Deflate(const std::vector<std::uint8_t>& bytes, std::size_t rowBytes,
                    std::size_t runDistance, RowMatches matches) {
    RowDeflater deflater(rowBytes, runDistance, matches);
    std::string stream;
    for (std::size_t at = 0; at < bytes.size(); at += rowBytes) {
        const std::span<std::uint8_t> row = deflater.NextRow();
        EXPECT_EQ(row.size(), rowBytes);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), rowBytes, row.begin());
        deflater.CompressRow(stream);
    }
    deflater.Finish(stream);
    return stream;
}

// The bytes zlib inflates from the stream, which must be whole and end where the input ends.
std::vector<std::uint8_t> Inflate(const std::string& stream, std::size_t expectedSize) {
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    // Room for a byte more than expected, so that a stream that inflates too long is seen.
    std::vector<std::uint8_t> out(expectedSize + 1);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    EXPECT_EQ(result, Z_STREAM_END) << (z.msg ? z.msg : "");
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream's end";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// The size zlib's fastest level makes of the same bytes, by runs only or by any matches.
std::size_t ZlibSize(const std::vector<std::uint8_t>& bytes, int strategy) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, 15, 8, strategy), Z_OK);
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    const std::size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

struct Case {
    const char* name;
    Kind kind;
    std::size_t rowBytes, runDistance, rows;
};

void ExpectRoundTrip(const Case& c, std::uint32_t seed, RowMatches matches) {
    const std::vector<std::uint8_t> bytes =
        MakeBytes(c.kind, c.rowBytes, c.rows, c.runDistance, seed);
    const std::vector<std::uint8_t> back =
        Inflate(Deflate(bytes, c.rowBytes, c.runDistance, matches), bytes.size());
    ASSERT_EQ(back.size(), bytes.size());
    const auto differ = std::mismatch(bytes.begin(), bytes.end(), back.begin());
    EXPECT_TRUE(differ.first == bytes.end())
        << "first difference at byte " << (differ.first - bytes.begin());
}

constexpr std::size_t Block = RowDeflater::BlockTokens(RowMatches::RunsAndAbove);

TEST(RowDeflater, InflatesToItsRowsAtEveryEdge) {
    constexpr Case cases[] = {
        {"no rows: an empty stream", Kind::Noise, 1, 1, 0},
        {"one byte", Kind::Noise, 1, 1, 1},
        {"one-byte rows, each too short for a match", Kind::Filled, 1, 1, 40},
        {"a single pixel of four bytes", Kind::Pixels, 4, 4, 1},
        // After the first byte, a run of 258, the longest match, then 0 to 3 bytes left over.
        {"a run of the longest match", Kind::Filled, 259, 1, 1},
        {"a run one byte past the longest match", Kind::Filled, 260, 1, 1},
        {"a run two bytes past it", Kind::Filled, 261, 1, 1},
        {"a run three bytes past it: a second, shortest match", Kind::Filled, 262, 1, 3},
        {"runs of bytes", Kind::Runs, 1000, 1, 50},
        {"runs of three-byte pixels", Kind::Pixels, 3 * 400 + 1, 3, 30},
        {"runs of two-byte pixels", Kind::Pixels, 2 * 300 + 1, 2, 30},
        {"rows like the row above", Kind::LikeAbove, 700, 1, 30},
        // The first row's literals fill a block one token short, exactly, or one past.
        {"a block one token short", Kind::Noise, Block - 1, 1, 3},
        {"a block exactly", Kind::Noise, Block, 1, 3},
        {"a block and a token", Kind::Noise, Block + 1, 1, 3},
        {"literals over many blocks", Kind::Noise, 997, 1, 70},
        // 64 KiB: where zlib's stored blocks end, and the checksum far past its reductions.
        {"a byte short of 64 KiB", Kind::Filled, 65535, 1, 2},
        {"64 KiB", Kind::Filled, 65536, 1, 2},
        {"a byte past 64 KiB", Kind::Noise, 65537, 1, 2},
        // A match reaches back 32 KiB at most.
        {"the row above as far back as a match reaches", Kind::LikeAbove, 32768, 1, 4},
        {"the row above a byte out of reach", Kind::LikeAbove, 32769, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoundTrip(c, 1, RowMatches::RunsAndAbove);
    }
}

// Heightmap rows, whose pixels also match earlier ones found by their hash.
TEST(RowDeflater, InflatesToItsGrayRowsAtEveryEdgeOfTheEarlierMatches) {
    constexpr std::size_t GrayBlock = RowDeflater::BlockTokens(RowMatches::AnyEarlier);
    constexpr Case cases[] = {
        {"one pixel", Kind::Facets, 3, 2, 1},
        {"rows of one pixel, each a match of the pixels before", Kind::Facets, 3, 2, 50},
        {"facets: matches along the rows and with the rows above", Kind::Facets, 501, 2, 40},
        // The window moves to the front of its room after three times its bytes.
        {"rows that move the window again and again", Kind::Facets, 2 * 4097 + 1, 2, 60},
        {"rows as long as the window's room, which moves after each", Kind::Facets, 98305, 2, 3},
        // Every pixel's hash finds the same pixel of the row above, a window or a byte more back.
        {"the row above as far back as a match reaches", Kind::LikeAbove, 32768, 2, 4},
        {"the row above a byte out of reach", Kind::LikeAbove, 32769, 2, 4},
        {"runs of pixels", Kind::Filled, 1001, 2, 30},
        // Every lookup misses, and the lookups thin out along the row.
        {"noise", Kind::Noise, 6001, 2, 10},
        {"a block one token short", Kind::Noise, GrayBlock - 1, 2, 3},
        {"a block exactly", Kind::Noise, GrayBlock, 2, 3},
        {"a block and a token", Kind::Noise, GrayBlock + 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoundTrip(c, 1, RowMatches::AnyEarlier);
    }
}

TEST(RowDeflater, InflatesToItsRowsForRandomSmallInputs) {
    constexpr Kind kinds[] = {Kind::Noise,     Kind::Filled, Kind::Runs,
                              Kind::LikeAbove, Kind::Pixels, Kind::Facets};
    std::mt19937 random(4);
    const auto between = [&random](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random);
    };
    for (std::uint32_t round = 0; round < 400; ++round) {
        // Every other round a heightmap's, of two-byte pixels.
        const RowMatches matches =
            round % 2 == 0 ? RowMatches::RunsAndAbove : RowMatches::AnyEarlier;
        const std::size_t rowBytes = between(2, 64);
        const std::size_t runDistance =
            matches == RowMatches::AnyEarlier ? 2 : between(1, std::min<std::size_t>(4, rowBytes));
        const Case c{"", kinds[between(0, matches == RowMatches::AnyEarlier ? 5 : 4)], rowBytes,
                     runDistance, between(0, 12)};
        SCOPED_TRACE(testing::Message()
                     << "round " << round << ": kind " << int(c.kind) << ", " << c.rows
                     << " rows of " << c.rowBytes << " bytes, runs every " << c.runDistance);
        ExpectRoundTrip(c, round, matches);
    }
}

TEST(RowDeflater, CompressesRunsRepeatedRowsAndFacetsAsWellAsZlib) {
    struct SizeCase {
        const char* name;
        Case input;
        RowMatches matches;
        int strategy;  // zlib's at level 1, to compare with
    };
    constexpr SizeCase cases[] = {
        // A palette picture's rows.
        {"runs of bytes", {"", Kind::Runs, 1921, 1, 100}, RowMatches::RunsAndAbove, Z_RLE},
        // An RGB picture's rows, whose runs zlib finds by its ordinary matches.
        {"runs of RGB pixels",
         {"", Kind::Pixels, 3 * 640 + 1, 3, 60},
         RowMatches::RunsAndAbove,
         Z_DEFAULT_STRATEGY},
        // Rows repeating the one above, which zlib finds by its ordinary matches too.
        {"rows like the row above",
         {"", Kind::LikeAbove, 800, 1, 60},
         RowMatches::RunsAndAbove,
         Z_DEFAULT_STRATEGY},
        // A heightmap's flat facets, whose differences repeat at distances zlib's matches find.
        {"flat facets",
         {"", Kind::Facets, 2 * 1000 + 1, 2, 60},
         RowMatches::AnyEarlier,
         Z_DEFAULT_STRATEGY},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Case& in = c.input;
        const std::vector<std::uint8_t> bytes =
            MakeBytes(in.kind, in.rowBytes, in.rows, in.runDistance, 7);
        const std::size_t ours = Deflate(bytes, in.rowBytes, in.runDistance, c.matches).size();
        const std::size_t zlibs = ZlibSize(bytes, c.strategy);
        EXPECT_LE(static_cast<double>(ours), 1.1 * static_cast<double>(zlibs))
            << ours << " bytes against zlib's " << zlibs;
    }
}

}  // namespace

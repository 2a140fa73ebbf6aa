// A write puts out the signature and the header chunks, then compresses the rows one at a time
// in the file's own layout, a filter byte first, and hands on the compressed bytes in IDAT
// chunks as they fill; the end of the last row finishes the stream and the file. A picture is
// first turned into palette indices, one byte a pixel, so that its colour count, and with it the
// bits a pixel, is known before the header. A heightmap's rows are filtered one at a time, from
// its grays and the row above, straight into the encoder's window.

#include "export/png.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "export/bytes.h"
#include "export/deflate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace exporter {
namespace {

// 96 pixels to the inch.
constexpr std::uint32_t ScreenPixelsPerMetre = 3780;

// Compressed bytes gathered before they go out as one IDAT chunk.
constexpr std::size_t IdatBytes = std::size_t{64} << 10;

// The filter byte that begins each row of the file.
constexpr std::uint8_t Unfiltered = 0;
constexpr std::uint8_t Paeth = 4;

constexpr std::uint8_t Grayscale = 0, Truecolour = 2, Indexed = 3;

// The chunks of one file, each handed on whole as it is made.
class Chunks {
public:
    explicit Chunks(const PngOutput& output) : output_(output) {}

    bool Signature(std::string& why) { return Write("\x89PNG\r\n\x1a\n", why); }

    bool Chunk(const char (&type)[5], std::string_view data, std::string& why) {
        std::string chunk;
        chunk.reserve(12 + data.size());
        PutU32BigEndian(chunk, static_cast<std::uint32_t>(data.size()));
        chunk.append(type, 4);
        chunk.append(data);
        PutU32BigEndian(chunk, libdeflate_crc32(0, chunk.data() + 4, 4 + data.size()));
        return Write(chunk, why);
    }

private:
    bool Write(std::string_view bytes, std::string& why) {
        if (output_.write(bytes)) return true;
        why = "cannot write the file";
        return false;
    }

    const PngOutput& output_;
};

// Whether the file states its pixels' size: a picture's are a screen's, a heightmap's cells are
// no size on paper.
enum class PixelSize : std::uint8_t { Unstated, Screen };

struct Header {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t bits;
    std::uint8_t colourType;
    PixelSize pixelSize;
};

// The chunks before the pixels: the header, the palette of an indexed image, the pixels' size
// and the texts.
bool Begin(Chunks& chunks, const Header& header, std::span<const std::uint32_t> palette,
           std::span<const PngText> texts, std::string& why) {
    for (const PngText& text : texts) {
        if (text.keyword.empty() || text.keyword.size() > 79) {
            why = "the text keyword '" + text.keyword + "' is not 1 to 79 characters";
            return false;
        }
    }
    std::string ihdr;
    PutU32BigEndian(ihdr, static_cast<std::uint32_t>(header.width));
    PutU32BigEndian(ihdr, static_cast<std::uint32_t>(header.height));
    // The bits of a sample and the colour type, then deflate, adaptive filters, no interlace.
    ihdr += {static_cast<char>(header.bits), static_cast<char>(header.colourType), 0, 0, 0};
    if (!chunks.Signature(why) || !chunks.Chunk("IHDR", ihdr, why)) return false;
    if (!palette.empty()) {
        std::string plte;
        for (const std::uint32_t colour : palette) {
            plte += {static_cast<char>(colour >> 16 & 0xFFu),
                     static_cast<char>(colour >> 8 & 0xFFu), static_cast<char>(colour & 0xFFu)};
        }
        if (!chunks.Chunk("PLTE", plte, why)) return false;
    }
    if (header.pixelSize == PixelSize::Screen) {
        std::string phys;
        PutU32BigEndian(phys, ScreenPixelsPerMetre);
        PutU32BigEndian(phys, ScreenPixelsPerMetre);
        phys += '\x01';  // the unit is the metre
        if (!chunks.Chunk("pHYs", phys, why)) return false;
    }
    for (const PngText& text : texts) {
        if (!chunks.Chunk("tEXt", text.keyword + '\0' + text.text, why)) return false;
    }
    return true;
}

// The pixels and the end of the file: rows of rowBytes, each its filter byte and then the bytes
// that fill(y, bytes) puts after it, compressed with runs that repeat every runDistance bytes.
template <typename Fill>
bool WriteRows(Chunks& chunks, std::size_t rowBytes, std::size_t runDistance, RowMatches matches,
               std::int32_t height, std::uint8_t filter, const PngOutput& output, Fill fill,
               std::string& why) {
    RowDeflater deflater(rowBytes, runDistance, matches);
    std::string idat;
    idat.reserve(IdatBytes + 4096);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::span<std::uint8_t> row = deflater.NextRow();
        row[0] = filter;
        fill(y, row.subspan(1));
        deflater.CompressRow(idat);
        if (idat.size() >= IdatBytes) {
            if (!chunks.Chunk("IDAT", idat, why)) return false;
            idat.clear();
        }
        output.rowsDone(y + 1);
    }
    deflater.Finish(idat);
    return chunks.Chunk("IDAT", idat, why) && chunks.Chunk("IEND", {}, why);
}

// The colours of a picture, at most 256, in the order they are first met.
class ColourTable {
public:
    // The colour's index, or nothing when the table is full without it.
    std::optional<std::uint8_t> IndexOf(std::uint32_t colour) {
        for (std::size_t slot = Home(colour);; slot = (slot + 1) % Slots) {
            Slot& s = slots_[slot];
            if (s.used && s.colour == colour) return s.index;
            if (s.used) continue;
            if (colours_.size() == MaxColours) return std::nullopt;
            s = {colour, static_cast<std::uint8_t>(colours_.size()), true};
            colours_.push_back(colour);
            return s.index;
        }
    }

    std::span<const std::uint32_t> Colours() const { return colours_; }

private:
    static constexpr std::size_t MaxColours = 256;
    static constexpr std::size_t Slots = 1024;  // at most a quarter full

    struct Slot {
        std::uint32_t colour = 0;
        std::uint8_t index = 0;
        bool used = false;
    };

    static std::size_t Home(std::uint32_t colour) {
        return static_cast<std::size_t>((colour * 0x9E3779B1u) >> 22);
    }

    std::array<Slot, Slots> slots_{};
    std::vector<std::uint32_t> colours_;
};

// Whether the eight pixels from p on are all of this colour.
bool AllOf8(const std::uint32_t* p, std::uint32_t colour) {
#if defined(__SSE2__)
    const __m128i all = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), all);
    const __m128i high =
        _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), all);
    return _mm_movemask_epi8(_mm_and_si128(low, high)) == 0xFFFF;
#else
    std::uint32_t differ = 0;
    for (std::size_t k = 0; k < 8; ++k) differ |= p[k] ^ colour;
    return differ == 0;
#endif
}

// Each pixel's palette index, row by row, in front of the table a small cache of the colours last
// met: a picture has few colours, so nearly every pixel finds its colour there, at a cost that
// does not depend on whether the colour changed.
class PixelIndexer {
public:
    // Every entry starts as the first pixel's colour with index 0, which is true, so a hit needs
    // no check of its own.
    explicit PixelIndexer(std::uint32_t first) { cache_.fill({first, *table_.IndexOf(first)}); }

    // False when the picture has more than 256 colours. Not inlined into its caller, where its
    // loop would have to share the registers with the whole write.
    [[gnu::noinline]] bool Row(const std::uint32_t* pixels, std::size_t width, std::uint8_t* out) {
        std::uint32_t last = pixels[0];
        std::uint8_t lastIndex = 0;
        if (!IndexOf(last, lastIndex)) return false;
        std::size_t x = 0;
        // Spans of one colour are mostly longer than eight pixels: eight pixels of the colour
        // before are told apart by a few wide compares and take its index at once.
        for (; x + 8 <= width; x += 8) {
            if (AllOf8(pixels + x, last)) {
                std::memset(out + x, lastIndex, 8);
                continue;
            }
            for (std::size_t k = 0; k < 8; ++k) {
                if (!IndexOf(pixels[x + k], out[x + k])) return false;
            }
            last = pixels[x + 7];
            lastIndex = out[x + 7];
        }
        for (; x < width; ++x) {
            if (!IndexOf(pixels[x], out[x])) return false;
        }
        return true;
    }

    std::span<const std::uint32_t> Colours() const { return table_.Colours(); }

private:
    struct Entry {
        std::uint32_t colour;
        std::uint8_t index;
    };
    static constexpr unsigned CacheBits = 8;

    static std::size_t Slot(std::uint32_t colour) {
        return (colour * 0x9E3779B1u) >> (32 - CacheBits);
    }

    // Sets the colour's index; false when the table is full without it.
    bool IndexOf(std::uint32_t colour, std::uint8_t& index) {
        const Entry& entry = cache_[Slot(colour)];
        if (entry.colour != colour) [[unlikely]]
            return Miss(colour, index);
        index = entry.index;
        return true;
    }

    // Kept out of the loops, which then call nothing on their common path.
    [[gnu::noinline]] bool Miss(std::uint32_t colour, std::uint8_t& index) {
        const std::optional<std::uint8_t> found = table_.IndexOf(colour);
        if (!found) return false;
        cache_[Slot(colour)] = {colour, *found};
        index = *found;
        return true;
    }

    ColourTable table_;
    std::array<Entry, std::size_t{1} << CacheBits> cache_;
};

// Each pixel's palette index, row by row; false when the picture has more than 256 colours.
bool IndexPixels(const RgbPixels& picture, PixelIndexer& indexer,
                 std::vector<std::uint8_t>& indices) {
    const auto width = static_cast<std::size_t>(picture.width);
    indices.resize(width * static_cast<std::size_t>(picture.height));
    for (std::int32_t y = 0; y < picture.height; ++y) {
        if (!indexer.Row(picture.pixels + picture.stride * y, width,
                         indices.data() + width * static_cast<std::size_t>(y))) {
            return false;
        }
    }
    return true;
}

// The fewest bits a pixel that tell this many colours apart.
std::uint8_t BitsFor(std::size_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    if (colours <= 16) return 4;
    return 8;
}

// A row of indices at Bits < 8 bits a pixel: the leftmost pixel in the highest bits, the last
// byte filled with zeros.
template <unsigned Bits>
void PackAt(std::span<const std::uint8_t> indices, std::span<std::uint8_t> row) {
    constexpr std::size_t PerByte = 8 / Bits;
    const std::size_t whole = indices.size() / PerByte;
    for (std::size_t b = 0; b < whole; ++b) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < PerByte; ++k) byte = byte << Bits | indices[PerByte * b + k];
        row[b] = static_cast<std::uint8_t>(byte);
    }
    if (whole == row.size()) return;
    unsigned last = 0;
    for (std::size_t x = PerByte * whole; x < indices.size(); ++x) {
        last |= unsigned{indices[x]} << (8 - Bits * (x % PerByte + 1));
    }
    row[whole] = static_cast<std::uint8_t>(last);
}

void Pack(std::span<const std::uint8_t> indices, std::uint8_t bits, std::span<std::uint8_t> row) {
    switch (bits) {
    case 1:
        return PackAt<1>(indices, row);
    case 2:
        return PackAt<2>(indices, row);
    case 4:
        return PackAt<4>(indices, row);
    default:
        std::copy(indices.begin(), indices.end(), row.begin());
    }
}

std::size_t RowBytes(std::int32_t width, std::size_t bitsPerPixel) {
    return 1 + (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
}

bool WriteIndexed(const RgbPixels& picture, std::span<const std::uint32_t> colours,
                  std::span<const std::uint8_t> indices, std::span<const PngText> texts,
                  const PngOutput& output, std::string& why) {
    const std::uint8_t bits = BitsFor(colours.size());
    Chunks chunks(output);
    if (!Begin(chunks, {picture.width, picture.height, bits, Indexed, PixelSize::Screen}, colours,
               texts, why)) {
        return false;
    }
    const auto width = static_cast<std::size_t>(picture.width);
    return WriteRows(
        chunks, RowBytes(picture.width, bits), 1, RowMatches::RunsAndAbove, picture.height,
        Unfiltered, output,
        [&](std::int32_t y, std::span<std::uint8_t> row) {
            Pack(indices.subspan(width * static_cast<std::size_t>(y), width), bits, row);
        },
        why);
}

bool WriteRgb(const RgbPixels& picture, std::span<const PngText> texts, const PngOutput& output,
              std::string& why) {
    Chunks chunks(output);
    if (!Begin(chunks, {picture.width, picture.height, 8, Truecolour, PixelSize::Screen}, {}, texts,
               why)) {
        return false;
    }
    // A span of one colour repeats every three bytes.
    return WriteRows(
        chunks, RowBytes(picture.width, 24), 3, RowMatches::RunsAndAbove, picture.height,
        Unfiltered, output,
        [&](std::int32_t y, std::span<std::uint8_t> row) {
            const std::uint32_t* pixel = picture.pixels + picture.stride * y;
            for (std::size_t x = 0; x < static_cast<std::size_t>(picture.width); ++x) {
                row[3 * x] = static_cast<std::uint8_t>(pixel[x] >> 16);
                row[3 * x + 1] = static_cast<std::uint8_t>(pixel[x] >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(pixel[x]);
            }
        },
        why);
}

// The Paeth filter's guess of a byte from the byte one sample to its left, the one above and the
// one above that left one: whichever is nearest to left + above - aboveLeft. In 16 bits and
// without branches, so that the compiler computes a row's guesses many at a time.
std::uint8_t PaethGuess(std::int16_t left, std::int16_t above, std::int16_t aboveLeft) {
    const auto leftDistance = static_cast<std::int16_t>(std::abs(above - aboveLeft));
    const auto aboveDistance = static_cast<std::int16_t>(std::abs(left - aboveLeft));
    const auto aboveLeftDistance =
        static_cast<std::int16_t>(std::abs(left + above - 2 * aboveLeft));
    const std::int16_t guess = leftDistance <= aboveDistance && leftDistance <= aboveLeftDistance
                                   ? left
                                   : (aboveDistance <= aboveLeftDistance ? above : aboveLeft);
    return static_cast<std::uint8_t>(guess);
}

// A heightmap's rows as its file holds them after their filter bytes, one at a time, in any order:
// each gray most significant byte first, each byte less the Paeth guess of it.
class GrayRows {
public:
    GrayRows(std::span<const std::uint16_t> grays, std::size_t width)
        : grays_(grays.data()), width_(width), zeros_(width) {}

    // Row y's filtered grays, into 2 * width bytes.
    void Filter(std::size_t y, std::uint8_t* filtered) const {
        const std::uint16_t* gray = grays_ + y * width_;
        // Above the first row are zeros.
        const std::uint16_t* above = y == 0 ? zeros_.data() : gray - width_;
        const auto high = [](std::uint16_t g) { return static_cast<std::int16_t>(g >> 8); };
        const auto low = [](std::uint16_t g) { return static_cast<std::int16_t>(g & 0xFFu); };
        // The first gray has zeros to its left.
        filtered[0] = static_cast<std::uint8_t>(high(gray[0]) - PaethGuess(0, high(above[0]), 0));
        filtered[1] = static_cast<std::uint8_t>(low(gray[0]) - PaethGuess(0, low(above[0]), 0));
        for (std::size_t x = 1; x < width_; ++x) {
            const std::uint16_t left = gray[x - 1], up = above[x], upLeft = above[x - 1];
            filtered[2 * x] = static_cast<std::uint8_t>(
                high(gray[x]) - PaethGuess(high(left), high(up), high(upLeft)));
            filtered[2 * x + 1] = static_cast<std::uint8_t>(
                low(gray[x]) - PaethGuess(low(left), low(up), low(upLeft)));
        }
    }

private:
    const std::uint16_t* grays_;
    std::size_t width_;
    std::vector<std::uint16_t> zeros_;
};

}  // namespace

bool WritePicturePng(const RgbPixels& picture, std::span<const PngText> texts,
                     const PngOutput& output, std::string& why) {
    if (picture.width < 1 || picture.height < 1) {
        why = "a picture has at least one pixel";
        return false;
    }
    PixelIndexer indexer(picture.pixels[0]);
    std::vector<std::uint8_t> indices;
    if (IndexPixels(picture, indexer, indices)) {
        return WriteIndexed(picture, indexer.Colours(), indices, texts, output, why);
    }
    return WriteRgb(picture, texts, output, why);
}

void FilterGrayRows(std::span<const std::uint16_t> grays, std::int32_t side,
                    std::span<std::uint8_t> rows) {
    const auto width = static_cast<std::size_t>(side);
    const GrayRows filter(grays, width);
    for (std::size_t y = 0; y < width; ++y) {
        std::uint8_t* row = rows.data() + y * (1 + 2 * width);
        row[0] = Paeth;
        filter.Filter(y, row + 1);
    }
}

bool WriteGrayPng(std::span<const std::uint16_t> grays, std::int32_t side,
                  std::span<const PngText> texts, const PngOutput& output, std::string& why) {
    if (side < 1 ||
        grays.size() != static_cast<std::size_t>(side) * static_cast<std::size_t>(side)) {
        why = "the grays are not " + std::to_string(side) + " pixels square";
        return false;
    }
    Chunks chunks(output);
    if (!Begin(chunks, {side, side, 16, Grayscale, PixelSize::Unstated}, {}, texts, why)) {
        return false;
    }
    const auto width = static_cast<std::size_t>(side);
    const GrayRows rows(grays, width);
    // Runs of one pixel, two bytes, where the ground is flat; matches with earlier pixels where
    // flat facets repeat their differences; elsewhere small differences, left to the Huffman
    // codes.
    return WriteRows(
        chunks, RowBytes(side, 16), 2, RowMatches::AnyEarlier, side, Paeth, output,
        [&rows](std::int32_t y, std::span<std::uint8_t> row) {
            rows.Filter(static_cast<std::size_t>(y), row.data());
        },
        why);
}

}  // namespace exporter

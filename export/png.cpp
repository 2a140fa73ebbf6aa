// A write sets up libspng's encoder for progressive rows: the header chunks first, then one row
// at a time, which libspng filters, compresses and hands on in chunks as they fill; the end of
// the last row finishes the file. A picture is first turned into palette indices, one byte a
// pixel, so that its colour count, and with it the bits a pixel, is known before the header.

#include "export/png.h"

#include <spng.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace exporter {
namespace {

// 96 pixels to the inch.
constexpr std::uint32_t ScreenPixelsPerMetre = 3780;

// Whether the file states its pixels' size: a picture's are a screen's, a heightmap's cells are
// no size on paper.
enum class PixelSize : std::uint8_t { Unstated, Screen };

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// How the rows of one kind of image are compressed.
struct Compression {
    int filters;  // SPNG_FILTER_CHOICE_* bits
    int level;
    int strategy;
};
// A picture's rows are mostly long spans of one colour.
constexpr Compression ByRuns{SPNG_FILTER_CHOICE_NONE, 1, Z_RLE};
// An RGB picture's spans of one colour repeat every three bytes, which runs miss.
constexpr Compression ByMatches{SPNG_FILTER_CHOICE_NONE, 1, Z_DEFAULT_STRATEGY};
// Smooth grays: the Paeth filter turns them into small differences, which repeat too little for
// matches to find and are left to runs and the Huffman codes. This writes a refined 4097 x 4097
// heightmap smaller than all filters with zlib's ordinary compression, in a seventh of the time.
constexpr Compression Smooth{SPNG_FILTER_CHOICE_PAETH, 1, Z_RLE};

// One encoder writing to an output. The output's write may throw; the exception is held while
// libspng unwinds through its own code and thrown again after it has returned.
class Encoder {
public:
    explicit Encoder(const PngOutput& output)
        : ctx_(spng_ctx_new(SPNG_CTX_ENCODER)), output_(output) {}

    // The header: size and pixel format, the palette for an indexed image, the texts.
    bool Begin(const spng_ihdr& header, const Compression& compression,
               std::span<const std::uint32_t> palette, PixelSize pixelSize,
               std::span<const PngText> texts, std::string& why) {
        if (!ctx_) return Failed(SPNG_EMEM, why);
        std::vector<spng_text> chunks(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const PngText& text = texts[i];
            if (text.keyword.empty() || text.keyword.size() >= sizeof chunks[i].keyword) {
                why = "the text keyword '" + text.keyword + "' is not 1 to 79 characters";
                return false;
            }
            std::memcpy(chunks[i].keyword, text.keyword.c_str(), text.keyword.size() + 1);
            chunks[i].type = SPNG_TEXT;
            chunks[i].length = text.text.size();
            // libspng copies nothing it is given to write and does not change it.
            chunks[i].text = const_cast<char*>(text.text.c_str());
        }
        spng_plte plte{};
        plte.n_entries = static_cast<std::uint32_t>(palette.size());
        for (std::size_t i = 0; i < palette.size(); ++i) {
            plte.entries[i] = {static_cast<std::uint8_t>(palette[i] >> 16),
                               static_cast<std::uint8_t>(palette[i] >> 8),
                               static_cast<std::uint8_t>(palette[i]), 0};
        }
        spng_phys phys{ScreenPixelsPerMetre, ScreenPixelsPerMetre, 1};
        spng_ihdr ihdr = header;
        spng_ctx* ctx = ctx_.get();
        int e = spng_set_png_stream(ctx, &Encoder::Write, this);
        if (!e) e = spng_set_option(ctx, SPNG_FILTER_CHOICE, compression.filters);
        if (!e) e = spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, compression.level);
        if (!e) e = spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, compression.strategy);
        if (!e) e = spng_set_ihdr(ctx, &ihdr);
        if (!e && !palette.empty()) e = spng_set_plte(ctx, &plte);
        if (!e && pixelSize == PixelSize::Screen) e = spng_set_phys(ctx, &phys);
        if (!e && !chunks.empty()) {
            e = spng_set_text(ctx, chunks.data(), static_cast<std::uint32_t>(chunks.size()));
        }
        if (!e) {
            e = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                  SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
        }
        return e == SPNG_OK || Failed(e, why);
    }

    // One row in the file's own layout; the last one finishes the file.
    bool Row(std::span<const std::byte> bytes, std::int32_t rowsSoFar, std::string& why) {
        // libspng reads the row and does not change it.
        const int e =
            spng_encode_row(ctx_.get(), const_cast<std::byte*>(bytes.data()), bytes.size());
        if (e != SPNG_OK && e != SPNG_EOI) return Failed(e, why);
        output_.rowsDone(rowsSoFar);
        return true;
    }

private:
    static int Write(spng_ctx*, void* user, void* data, std::size_t length) {
        auto& self = *static_cast<Encoder*>(user);
        try {
            return self.output_.write({static_cast<const char*>(data), length}) ? 0 : SPNG_IO_ERROR;
        } catch (...) {
            self.thrown_ = std::current_exception();
            return SPNG_IO_ERROR;
        }
    }

    bool Failed(int error, std::string& why) {
        if (thrown_) std::rethrow_exception(std::exchange(thrown_, {}));
        why = error == SPNG_IO_ERROR
                  ? std::string("cannot write the file")
                  : std::string("cannot encode the PNG: ") + spng_strerror(error);
        return false;
    }

    Context ctx_;
    const PngOutput& output_;
    std::exception_ptr thrown_;
};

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

// Each pixel's palette index, row by row; false when the picture has more than 256 colours.
// Pixels come in spans of one colour, so a colour is looked up only where it changes.
bool IndexPixels(const RgbPixels& picture, ColourTable& table, std::vector<std::uint8_t>& indices) {
    const auto width = static_cast<std::size_t>(picture.width);
    indices.resize(width * static_cast<std::size_t>(picture.height));
    std::uint32_t colour = picture.pixels[0];
    std::optional<std::uint8_t> index = table.IndexOf(colour);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const std::uint32_t* row = picture.pixels + picture.stride * y;
        std::uint8_t* out = indices.data() + width * static_cast<std::size_t>(y);
        for (std::size_t x = 0; x < width; ++x) {
            if (row[x] != colour) {
                colour = row[x];
                index = table.IndexOf(colour);
                if (!index) return false;
            }
            out[x] = *index;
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
void PackAt(std::span<const std::uint8_t> indices, std::vector<std::uint8_t>& row) {
    constexpr std::size_t PerByte = 8 / Bits;
    row.assign((indices.size() + PerByte - 1) / PerByte, 0);
    const std::size_t whole = indices.size() / PerByte;
    for (std::size_t b = 0; b < whole; ++b) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < PerByte; ++k) byte = byte << Bits | indices[PerByte * b + k];
        row[b] = static_cast<std::uint8_t>(byte);
    }
    for (std::size_t x = PerByte * whole; x < indices.size(); ++x) {
        const auto shift = static_cast<unsigned>(8 - Bits * (x % PerByte + 1));
        row[whole] = static_cast<std::uint8_t>(row[whole] | indices[x] << shift);
    }
}

void Pack(std::span<const std::uint8_t> indices, std::uint8_t bits,
          std::vector<std::uint8_t>& row) {
    switch (bits) {
    case 1:
        return PackAt<1>(indices, row);
    case 2:
        return PackAt<2>(indices, row);
    default:
        return PackAt<4>(indices, row);
    }
}

spng_ihdr Header(std::int32_t width, std::int32_t height, std::uint8_t bits,
                 std::uint8_t colourType) {
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = bits;
    header.color_type = colourType;
    return header;
}

bool WriteIndexed(const RgbPixels& picture, const ColourTable& table,
                  std::span<const std::uint8_t> indices, std::span<const PngText> texts,
                  const PngOutput& output, std::string& why) {
    const std::uint8_t bits = BitsFor(table.Colours().size());
    Encoder encoder(output);
    if (!encoder.Begin(Header(picture.width, picture.height, bits, SPNG_COLOR_TYPE_INDEXED), ByRuns,
                       table.Colours(), PixelSize::Screen, texts, why)) {
        return false;
    }
    const auto width = static_cast<std::size_t>(picture.width);
    std::vector<std::uint8_t> packed;
    for (std::int32_t y = 0; y < picture.height; ++y) {
        std::span<const std::uint8_t> row =
            indices.subspan(width * static_cast<std::size_t>(y), width);
        if (bits < 8) {
            Pack(row, bits, packed);
            row = packed;
        }
        if (!encoder.Row(std::as_bytes(row), y + 1, why)) return false;
    }
    return true;
}

bool WriteRgb(const RgbPixels& picture, std::span<const PngText> texts, const PngOutput& output,
              std::string& why) {
    Encoder encoder(output);
    if (!encoder.Begin(Header(picture.width, picture.height, 8, SPNG_COLOR_TYPE_TRUECOLOR),
                       ByMatches, {}, PixelSize::Screen, texts, why)) {
        return false;
    }
    std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(picture.width));
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const std::uint32_t* pixel = picture.pixels + picture.stride * y;
        for (std::size_t x = 0; x < static_cast<std::size_t>(picture.width); ++x) {
            row[3 * x] = static_cast<std::uint8_t>(pixel[x] >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(pixel[x] >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(pixel[x]);
        }
        if (!encoder.Row(std::as_bytes(std::span(row)), y + 1, why)) return false;
    }
    return true;
}

}  // namespace

bool WritePicturePng(const RgbPixels& picture, std::span<const PngText> texts,
                     const PngOutput& output, std::string& why) {
    if (picture.width < 1 || picture.height < 1) {
        why = "a picture has at least one pixel";
        return false;
    }
    ColourTable table;
    std::vector<std::uint8_t> indices;
    if (IndexPixels(picture, table, indices)) {
        return WriteIndexed(picture, table, indices, texts, output, why);
    }
    return WriteRgb(picture, texts, output, why);
}

bool WriteGrayPng(std::span<const std::uint16_t> grays, std::int32_t side,
                  std::span<const PngText> texts, const PngOutput& output, std::string& why) {
    if (side < 1 ||
        grays.size() != static_cast<std::size_t>(side) * static_cast<std::size_t>(side)) {
        why = "the grays are not " + std::to_string(side) + " pixels square";
        return false;
    }
    Encoder encoder(output);
    if (!encoder.Begin(Header(side, side, 16, SPNG_COLOR_TYPE_GRAYSCALE), Smooth, {},
                       PixelSize::Unstated, texts, why)) {
        return false;
    }
    // libspng takes the samples in the machine's byte order and writes them most significant
    // byte first.
    const auto rowBytes = 2 * static_cast<std::size_t>(side);
    const std::span<const std::byte> bytes = std::as_bytes(grays);
    for (std::int32_t y = 0; y < side; ++y) {
        if (!encoder.Row(bytes.subspan(rowBytes * static_cast<std::size_t>(y), rowBytes), y + 1,
                         why)) {
            return false;
        }
    }
    return true;
}

}  // namespace exporter

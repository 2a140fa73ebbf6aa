#pragma once
// PNG files of pictures and heightmaps, lossless, handed on in pieces as they are compressed. A
// picture's colours are few (the landscape's colour sets and 64 grays), so it is written as a
// palette of 1, 2, 4 or 8 bits a pixel, which leaves a quarter of its bytes or far fewer to
// compress; its rows go unfiltered, and our own deflate encoder compresses them by runs and by
// repeats of the row above, which suits the long spans of one colour a picture is made of. A
// picture of more than 256 colours is written as 8-bit RGB. A heightmap, smooth 16-bit grays, has
// each row filtered to its differences from the rows around it first; our encoder then also
// matches each pixel with earlier ones of the same hash, which finds the differences that flat
// facets wider than a cell repeat along a row and from row to row.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace exporter {

// A picture's rows of 0xFFRRGGBB pixels (QImage::Format_RGB32), stride pixels apart.
struct RgbPixels {
    const std::uint32_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::ptrdiff_t stride;
};

// A tEXt chunk. The keyword has 1 to 79 printable characters; keyword and text are ASCII.
struct PngText {
    std::string keyword;
    std::string text;
};

// What a write is given: where the bytes go, in pieces (false when a piece could not be taken,
// which ends the write), and what to tell after each row is written (the rows so far).
struct PngOutput {
    std::function<bool(std::string_view bytes)> write;
    std::function<void(std::int32_t rows)> rowsDone = [](std::int32_t) {};
};

// The file says the pixels are for 96 pixels to the inch, as a screen's are.
bool WritePicturePng(const RgbPixels& picture, std::span<const PngText> texts,
                     const PngOutput& output, std::string& why);

// The rows a heightmap's file compresses, each its filter byte and then its grays, most
// significant byte first, less the Paeth filter's guess of each byte: side * (2 side + 1) bytes,
// into rows. grays holds side x side values.
void FilterGrayRows(std::span<const std::uint16_t> grays, std::int32_t side,
                    std::span<std::uint8_t> rows);

// side x side 16-bit grays, row by row; false when there are not that many.
bool WriteGrayPng(std::span<const std::uint16_t> grays, std::int32_t side,
                  std::span<const PngText> texts, const PngOutput& output, std::string& why);

}  // namespace exporter

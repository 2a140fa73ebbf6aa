// PNG files read back by Qt's reader, which decodes with libpng: an independent check that every
// pixel, gray and text survives the encoder, whatever the pixel format it picks.

#include "export/png.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using exporter::PngOutput;
using exporter::PngText;
using exporter::RgbPixels;

// A picture of colours colour 0, colour 1, ... in diagonal stripes, so that every colour appears
// in runs and alone, with stride - width unused pixels after each row.
struct Picture {
    std::int32_t width, height;
    std::ptrdiff_t stride;
    std::vector<std::uint32_t> pixels;

    Picture(std::int32_t w, std::int32_t h, std::int32_t colours, std::ptrdiff_t padding = 0)
        : width(w),
          height(h),
          stride(w + padding),
          pixels(static_cast<std::size_t>(stride * h), 0xFFABCDEF) {
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                const auto k = static_cast<std::uint32_t>((x / 3 + 7 * y) % colours);
                // Distinct colours: k in blue and the red's high bits, a third channel beside.
                pixels[static_cast<std::size_t>(y * stride + x)] =
                    0xFF000000 | (k / 256 * 128) << 16 | (k * 91 % 256) << 8 | k % 256;
            }
        }
    }
    RgbPixels View() const { return {pixels.data(), width, height, stride}; }
    std::uint32_t At(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y * stride + x)];
    }
};

// The bytes written, and the rows reported.
struct Written {
    std::string bytes;
    std::vector<std::int32_t> rows;
    PngOutput Output() {
        return {[this](std::string_view piece) {
                    bytes.append(piece);
                    return true;
                },
                [this](std::int32_t done) { rows.push_back(done); }};
    }
    QImage Decoded() const { return QImage::fromData(QByteArray::fromStdString(bytes), "PNG"); }
    // The IHDR's bit depth and colour type, which follow the signature, the chunk's length and
    // type, and the width and height.
    int BitDepth() const { return static_cast<unsigned char>(bytes.at(24)); }
    int ColourType() const { return static_cast<unsigned char>(bytes.at(25)); }
};

constexpr int Indexed = 3, Truecolour = 2, Grayscale = 0;

TEST(PicturePng, KeepsEveryPixelInTheFewestBitsItsColoursNeed) {
    struct Case {
        const char* name;
        std::int32_t width, height, colours;
        std::ptrdiff_t padding;
        int bits, colourType;
    };
    constexpr Case cases[] = {
        {"one colour", 9, 4, 1, 0, 1, Indexed},
        {"two colours, a row of two bytes", 9, 4, 2, 0, 1, Indexed},
        {"three colours", 13, 5, 3, 0, 2, Indexed},
        {"four colours, rows padded in memory", 13, 5, 4, 7, 2, Indexed},
        {"five colours", 7, 6, 5, 0, 4, Indexed},
        {"sixteen colours", 33, 20, 16, 0, 4, Indexed},
        {"seventeen colours", 33, 20, 17, 3, 8, Indexed},
        {"as many as a palette holds", 300, 90, 256, 0, 8, Indexed},
        {"one more: RGB", 300, 90, 257, 1, 8, Truecolour},
        // Stripes three pixels wide, shifted from row to row: mostly literals, many blocks.
        {"rows over many compressed blocks", 1500, 60, 200, 0, 8, Indexed},
        {"RGB rows too long to repeat the row above", 11000, 3, 300, 0, 8, Truecolour},
        {"a single pixel", 1, 1, 1, 0, 1, Indexed},
        {"one column", 1, 40, 5, 2, 4, Indexed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture(c.width, c.height, c.colours, c.padding);
        Written written;
        std::string why;
        ASSERT_TRUE(exporter::WritePicturePng(picture.View(), {}, written.Output(), why)) << why;
        EXPECT_EQ(written.BitDepth(), c.bits);
        EXPECT_EQ(written.ColourType(), c.colourType);
        const QImage decoded = written.Decoded().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(decoded.size(), QSize(c.width, c.height));
        for (std::int32_t y = 0; y < c.height; ++y) {
            for (std::int32_t x = 0; x < c.width; ++x) {
                ASSERT_EQ(decoded.pixel(x, y), picture.At(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(PicturePng, CarriesItsTextsAndTheScreensResolution) {
    const Picture picture(20, 10, 3);
    const PngText texts[] = {{"Software", "varnello-cli 3.0.0"},
                             {"Description", "Varnello 3.0.0 landscape: plys 8, seed 1"}};
    Written written;
    std::string why;
    ASSERT_TRUE(exporter::WritePicturePng(picture.View(), texts, written.Output(), why)) << why;
    QByteArray bytes = QByteArray::fromStdString(written.bytes);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "PNG");
    EXPECT_EQ(reader.text("Software"), "varnello-cli 3.0.0");
    EXPECT_EQ(reader.text("Description"), "Varnello 3.0.0 landscape: plys 8, seed 1");
    const QImage decoded = reader.read();
    EXPECT_EQ(decoded.dotsPerMeterX(), 3780);  // 96 to the inch
    EXPECT_EQ(decoded.dotsPerMeterY(), 3780);
}

TEST(PicturePng, TellsEachRowAsItIsWritten) {
    const Picture picture(50, 7, 4);
    Written written;
    std::string why;
    ASSERT_TRUE(exporter::WritePicturePng(picture.View(), {}, written.Output(), why)) << why;
    EXPECT_EQ(written.rows, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(PicturePng, StopsAtAPieceThatCannotBeWrittenAndPassesOnWhatWasThrown) {
    const Picture picture(64, 64, 200);
    int pieces = 0;
    std::string why;
    const PngOutput refusing{[&](std::string_view) { return ++pieces < 2; }};
    EXPECT_FALSE(exporter::WritePicturePng(picture.View(), {}, refusing, why));
    EXPECT_EQ(why, "cannot write the file");
    EXPECT_EQ(pieces, 2);  // nothing is offered after the refusal

    const PngOutput throwing{[](std::string_view) -> bool { throw std::runtime_error("full"); }};
    EXPECT_THROW(exporter::WritePicturePng(picture.View(), {}, throwing, why), std::runtime_error);
}

TEST(PicturePng, RefusesATextKeywordThePngFormatCannotHold) {
    const Picture picture(4, 4, 2);
    struct Case {
        const char* name;
        std::string keyword;
    };
    const Case cases[] = {
        {"empty", ""},
        {"80 characters", std::string(80, 'k')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PngText texts[] = {{c.keyword, "text"}};
        Written written;
        std::string why;
        EXPECT_FALSE(exporter::WritePicturePng(picture.View(), texts, written.Output(), why));
        EXPECT_NE(why.find("is not 1 to 79 characters"), std::string::npos) << why;
    }
}

TEST(GrayPng, KeepsEverySixteenBitGray) {
    // The ends of the range, both bytes of a gray set alone, and a smooth ramp between.
    std::vector<std::uint16_t> grays = {0, 1, 255, 256, 65535, 65280, 0x1234, 0x8001, 2};
    const std::int32_t side = 3;
    Written written;
    std::string why;
    const PngText texts[] = {{"Description", "heights"}};
    ASSERT_TRUE(exporter::WriteGrayPng(grays, side, texts, written.Output(), why)) << why;
    EXPECT_EQ(written.BitDepth(), 16);
    EXPECT_EQ(written.ColourType(), Grayscale);
    const QImage decoded = written.Decoded();
    ASSERT_EQ(decoded.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(decoded.text("Description"), "heights");
    for (std::int32_t y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(decoded.constScanLine(y));
        for (std::int32_t x = 0; x < side; ++x) {
            EXPECT_EQ(row[x], grays[static_cast<std::size_t>(y * side + x)]) << x << "," << y;
        }
    }
    EXPECT_EQ(written.rows.back(), 3);

    // Grays that do not fill the square are refused before anything is written.
    Written refused;
    EXPECT_FALSE(
        exporter::WriteGrayPng(std::span(grays).first(8), side, {}, refused.Output(), why));
    EXPECT_EQ(why, "the grays are not 3 pixels square");
    EXPECT_EQ(refused.bytes, "");
}

// Rough ground, as a refined lattice is, leaves mostly literals; flat facets wider than a cell, as
// the ground of an unrefined landscape is made of, repeat their rounded differences along the
// rows and from row to row, which matches with earlier pixels take. Both keep every gray, and
// each row is told as it is written.
TEST(GrayPng, KeepsTheGraysOfFlatFacetsAndRoughGroundTellingEachRow) {
    constexpr std::int32_t side = 200;
    struct Case {
        const char* name;
        bool rough;
    };
    constexpr Case cases[] = {
        {"rough ground", true},
        {"flat facets of fractional slopes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint16_t> grays(static_cast<std::size_t>(side * side));
        std::uint32_t noise = 12345;
        for (std::int32_t y = 0; y < side; ++y) {
            for (std::int32_t x = 0; x < side; ++x) {
                noise = noise * 1103515245u + 12345u;
                // Four facets of fractional slopes, or a smooth swell with noise on it.
                const double facet = (x / 50 + y / 50) % 2 == 0 ? 20000 + 37.3 * x + 11.7 * y
                                                                : 30000 - 13.1 * x + 29.9 * y;
                const double swell = 32768 + 20000 * std::sin(x * 0.05) * std::cos(y * 0.04) +
                                     static_cast<double>(noise >> 24);
                grays[static_cast<std::size_t>(y * side + x)] =
                    static_cast<std::uint16_t>(c.rough ? swell : facet);
            }
        }
        Written written;
        std::string why;
        ASSERT_TRUE(exporter::WriteGrayPng(grays, side, {}, written.Output(), why)) << why;
        ASSERT_EQ(written.rows.size(), static_cast<std::size_t>(side));
        EXPECT_EQ(written.rows.back(), side);
        const QImage decoded = written.Decoded();
        ASSERT_EQ(decoded.format(), QImage::Format_Grayscale16);
        int wrong = 0;
        for (std::int32_t y = 0; y < side; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(decoded.constScanLine(y));
            for (std::int32_t x = 0; x < side; ++x) {
                wrong += row[x] != grays[static_cast<std::size_t>(y * side + x)] ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GrayPng, KeepsTheGraysOfGroundFlatSmoothAndRough) {
    // A flat top, smooth slopes that run from one edge to the other through every gray's high
    // byte, and a rough strip, so that each row is part runs, part small differences, part noise.
    constexpr std::int32_t side = 300;
    std::vector<std::uint16_t> grays(static_cast<std::size_t>(side * side));
    std::uint32_t noise = 12345;
    for (std::int32_t y = 0; y < side; ++y) {
        for (std::int32_t x = 0; x < side; ++x) {
            const double slope = 32767.5 + 32767.5 * std::sin(x * 0.021 + y * 0.013);
            auto gray = static_cast<std::uint32_t>(slope);
            if (x > 100 && x < 160 && y > 50 && y < 200) gray = 40000;
            if (y > 250) {
                noise = noise * 1103515245u + 12345u;
                gray = noise >> 16;
            }
            grays[static_cast<std::size_t>(y * side + x)] = static_cast<std::uint16_t>(gray);
        }
    }
    Written written;
    std::string why;
    ASSERT_TRUE(exporter::WriteGrayPng(grays, side, {}, written.Output(), why)) << why;
    const QImage decoded = written.Decoded();
    ASSERT_EQ(decoded.format(), QImage::Format_Grayscale16);
    ASSERT_EQ(decoded.size(), QSize(side, side));
    for (std::int32_t y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(decoded.constScanLine(y));
        for (std::int32_t x = 0; x < side; ++x) {
            ASSERT_EQ(row[x], grays[static_cast<std::size_t>(y * side + x)]) << x << "," << y;
        }
    }
}

}  // namespace

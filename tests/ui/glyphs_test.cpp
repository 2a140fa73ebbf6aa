#include "ui/glyphs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>

namespace {

using ui::ToolGlyphKind;

// The glyph tests visit only the kinds listed here: a new one goes unchecked until it is added and
// the 6 raised.
constexpr std::array<ToolGlyphKind, 6> AllKinds{
    ToolGlyphKind::NewPage, ToolGlyphKind::OpenFolder, ToolGlyphKind::Diskette,
    ToolGlyphKind::Printer, ToolGlyphKind::TwoPages,   ToolGlyphKind::Information};

// Converts to one format because QImage counts images of different formats as unequal, and ARGB32
// keeps colours unmultiplied by alpha.
QImage GlyphImage(ToolGlyphKind kind, QIcon::Mode mode) {
    return ui::ToolGlyph(kind)
        .pixmap(QSize(20, 20), mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Any alpha above 0 counts, so a faint pixel is enough; an empty image gives false.
bool HasOpaquePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) return true;
        }
    }
    return false;
}

TEST(ToolGlyph, EveryKindHasItsOwnNormalAndGrayedDisabledPicture) {
    for (const ToolGlyphKind kind : AllKinds) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind));
        const QIcon icon = ui::ToolGlyph(kind);
        // Both states come as 20 x 20 pictures of their own, not scaled or derived by Qt.
        EXPECT_TRUE(icon.availableSizes(QIcon::Normal).contains(QSize(20, 20)));
        EXPECT_TRUE(icon.availableSizes(QIcon::Disabled).contains(QSize(20, 20)));
        const QImage normal = GlyphImage(kind, QIcon::Normal);
        const QImage disabled = GlyphImage(kind, QIcon::Disabled);
        ASSERT_EQ(normal.size(), QSize(20, 20));
        ASSERT_EQ(disabled.size(), QSize(20, 20));
        EXPECT_TRUE(HasOpaquePixel(normal));
        EXPECT_TRUE(HasOpaquePixel(disabled));
        EXPECT_NE(normal, disabled);
        // The grayed picture holds no colour: every pixel it shows is gray or white.
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const QRgb pixel = disabled.pixel(x, y);
                if (qAlpha(pixel) == 0) continue;
                // The alpha byte is compared too, so a half-transparent gray such as 0x80808080
                // fails.
                EXPECT_TRUE(pixel == 0xFF808080 || pixel == 0xFFFFFFFF)
                    << x << "," << y << " is " << std::hex << pixel;
            }
        }
    }
}

TEST(ToolGlyph, NoTwoSubjectsLookAlike) {
    for (std::size_t a = 0; a < AllKinds.size(); ++a) {
        // Starting b after a takes each pair once and no kind with itself: 6 kinds make 15 pairs.
        for (std::size_t b = a + 1; b < AllKinds.size(); ++b) {
            SCOPED_TRACE(testing::Message() << "kinds " << a << " and " << b);
            EXPECT_NE(GlyphImage(AllKinds[a], QIcon::Normal),
                      GlyphImage(AllKinds[b], QIcon::Normal));
        }
    }
}

TEST(VarnelloIcon, ComesAtEveryWindowSizeInTheLandscapeColours) {
    const QIcon icon = ui::VarnelloIcon();
    for (const int size : ui::VarnelloIconSizes) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        // The larger installed pictures are the theme's to show.
        EXPECT_EQ(icon.availableSizes().contains(QSize(size, size)), size <= ui::WindowIconSize);
        // At a device pixel ratio of 1: the application's own would scale the picture asked for.
        EXPECT_EQ(icon.pixmap(QSize(size, size), 1.0).size(), QSize(size, size));
    }
    // At the largest size the flat fills show their exact colours between the outlines.
    const QImage image = ui::VarnelloIconImage(256).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(256, 256));
    bool land = false, water = false, wall = false;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb pixel = image.pixel(x, y);
            land = land || pixel == 0xFF008000;
            water = water || pixel == 0xFF000080;
            wall = wall || pixel == 0xFFC0C0C0;
        }
    }
    EXPECT_TRUE(land);
    EXPECT_TRUE(water);
    EXPECT_TRUE(wall);
    // The corners stay clear, so the icon sits on any background.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(255, 0)), 0);
}

}  // namespace

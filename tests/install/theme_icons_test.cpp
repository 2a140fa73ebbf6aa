// The build renders the icons into the layout of the hicolor theme, which is installed as it
// stands, so these checks read the rendered pictures: the landscape file's icon comes at every
// size the program's does, from a list's 16 pixels to a file manager's 512, and shows the
// program's landscape on a page.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <set>

namespace {

const QString ThemeDir = QStringLiteral(VARNELLO_ICON_THEME_DIR);
const QString LandscapeFileIcon = QStringLiteral("mimetypes/application-x-varnello-landscape.png");

QImage Picture(int size, const QString& icon) {
    return QImage(QStringLiteral("%1/%2x%2/").arg(ThemeDir).arg(size) + icon)
        .convertToFormat(QImage::Format_ARGB32);
}

// The sizes of the theme's NxN folders.
std::set<int> Sizes() {
    std::set<int> sizes;
    const QRegularExpression square(QStringLiteral("^([0-9]+)x\\1$"));
    for (const QString& folder : QDir(ThemeDir).entryList(QDir::Dirs)) {
        const QRegularExpressionMatch match = square.match(folder);
        if (match.hasMatch()) sizes.insert(match.captured(1).toInt());
    }
    return sizes;
}

TEST(ThemeIcons, LandscapeFileIconComesAtEverySizeOfTheProgramsIcon) {
    const std::set<int> sizes = Sizes();
    ASSERT_FALSE(sizes.empty()) << "no NxN folder in " << ThemeDir.toStdString();
    EXPECT_EQ(*sizes.begin(), 16);
    EXPECT_EQ(*sizes.rbegin(), 512);
    for (const int size : sizes) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        EXPECT_EQ(Picture(size, QStringLiteral("apps/varnello.png")).size(), QSize(size, size));
        EXPECT_EQ(Picture(size, LandscapeFileIcon).size(), QSize(size, size));
    }
}

TEST(ThemeIcons, LandscapeFileIconShowsTheProgramsLandscapeOnAPage) {
    // At 512 pixels the flat fills show their exact colours between the outlines.
    const QImage large = Picture(512, LandscapeFileIcon);
    ASSERT_EQ(large.size(), QSize(512, 512));
    std::set<QRgb> colours;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) colours.insert(large.pixel(x, y));
    }
    struct Fill {
        const char* what;
        QRgb colour;
    };
    constexpr Fill fills[] = {
        {"page", 0xFFFFFFFF},
        {"land", 0xFF008000},
        {"water", 0xFF000080},
        {"walls and the folded corner", 0xFFC0C0C0},
    };
    for (const Fill& fill : fills) {
        EXPECT_TRUE(colours.contains(fill.colour)) << "no " << fill.what;
    }
    // A page stands narrower than the square, and its folded corner is cut off, so the square's
    // corners stay clear on any background.
    EXPECT_EQ(qAlpha(large.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(large.pixel(511, 0)), 0);
    EXPECT_EQ(qAlpha(large.pixel(0, 511)), 0);

    // At 16 pixels the page and the land still show: some pixels nearly white, some green.
    const QImage small = Picture(16, LandscapeFileIcon);
    bool page = false, land = false;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb p = small.pixel(x, y);
            if (qAlpha(p) < 255) continue;
            page = page || std::min({qRed(p), qGreen(p), qBlue(p)}) >= 0xF0;
            land = land || qGreen(p) >= 2 * std::max(qRed(p), qBlue(p)) + 0x40;
        }
    }
    EXPECT_TRUE(page);
    EXPECT_TRUE(land);
}

}  // namespace

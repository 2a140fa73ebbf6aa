#pragma once
// The first pixel where two pictures of one size differ, for messages that say where and how.

#include <QColor>
#include <QImage>
#include <QString>
#include <string>

namespace test_support {

// "x,y: #rrggbb against #rrggbb" for the first differing pixel, or nothing when they agree.
inline std::string FirstDifference(const QImage& picture, const QImage& reference) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* expected = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (row[x] == expected[x]) continue;
            return QString("%1,%2: %3 against %4")
                .arg(x)
                .arg(y)
                .arg(QColor(row[x]).name(), QColor(expected[x]).name())
                .toStdString();
        }
    }
    return {};
}

}  // namespace test_support

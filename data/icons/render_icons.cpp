// Writes the program's icon for installing, in the layout of the hicolor icon theme:
// FOLDER/NxN/apps/varnello.png at every size of VarnelloIconSizes and FOLDER/scalable/apps/
// varnello.svg. The build runs it, so the installed pictures always follow the drawing.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <iostream>

#include "files/safe_file.h"
#include "ui/glyphs.h"

namespace {

bool Fail(const QString& path, const QString& reason) {
    std::cerr << "Cannot write " << path.toStdString() << ": " << reason.toStdString() << '\n';
    return false;
}

// Writes bytes to path through files::WriteWhole, which replaces path only when it is complete.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return Fail(path, QStringLiteral("cannot create its folder"));
    }
    files::WriteError error;
    if (!files::WriteWhole(QFile::encodeName(path).toStdString(),
                           {bytes.constData(), static_cast<std::size_t>(bytes.size())}, error)) {
        return Fail(path, QString::fromStdString(error.Sentence()));
    }
    return true;
}

bool WritePng(const QString& path, int size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ui::VarnelloIconImage(size).save(&buffer, "PNG")) {
        return Fail(path, QStringLiteral("PNG encoding failed"));
    }
    return WriteWhole(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const int size : ui::VarnelloIconSizes) {
        if (!WritePng(QStringLiteral("%1/%2x%2/apps/varnello.png").arg(folder).arg(size), size)) {
            return 1;
        }
    }
    QFile svg(QStringLiteral(":/icons/varnello.svg"));
    const QString svgPath = folder + QStringLiteral("/scalable/apps/varnello.svg");
    const bool written = svg.open(QIODevice::ReadOnly) ? WriteWhole(svgPath, svg.readAll())
                                                       : Fail(svgPath, svg.errorString());
    return written ? 0 : 1;
}

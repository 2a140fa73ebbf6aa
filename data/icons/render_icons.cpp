// Writes the icons for installing, in the layout of the hicolor icon theme: the program's icon as
// FOLDER/NxN/apps/varnello.png and the landscape file's as
// FOLDER/NxN/mimetypes/application-x-varnello-landscape.png, at every size of VarnelloIconSizes,
// each also as FOLDER/scalable/CONTEXT/NAME.svg. The build runs it, so the installed pictures
// always follow the drawings.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <iostream>

#include "files/safe_file.h"
#include "ui/glyphs.h"

namespace {

QImage LandscapeFileIconImage(int size) {
    return ui::SvgIconImage(QStringLiteral(":/icons/application-x-varnello-landscape.svg"), size);
}

// An icon of the theme, whose scalable picture is the resource :/icons/NAME.svg.
struct ThemeIcon {
    const char* context;  // the theme's folder for what the icon stands for
    const char* name;     // as the desktop entry gives it, or as a MIME type's name makes it
    QImage (*draw)(int size);
};

const ThemeIcon ThemeIcons[] = {
    {"apps", "varnello", ui::VarnelloIconImage},
    // The MIME type's name with its slash a dash, as desktops look the icon up.
    {"mimetypes", "application-x-varnello-landscape", LandscapeFileIconImage},
};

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

bool WritePng(const QString& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return Fail(path, QStringLiteral("PNG encoding failed"));
    return WriteWhole(path, bytes);
}

bool WriteIcon(const QString& folder, const ThemeIcon& icon) {
    const QString file = QStringLiteral("/%1/%2").arg(QString::fromLatin1(icon.context),
                                                      QString::fromLatin1(icon.name));
    for (const int size : ui::VarnelloIconSizes) {
        const QString sizeFolder = folder + QStringLiteral("/%1x%1").arg(size);
        if (!WritePng(sizeFolder + file + QStringLiteral(".png"), icon.draw(size))) return false;
    }
    QFile svg(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon.name)));
    const QString svgPath = folder + QStringLiteral("/scalable") + file + QStringLiteral(".svg");
    return svg.open(QIODevice::ReadOnly) ? WriteWhole(svgPath, svg.readAll())
                                         : Fail(svgPath, svg.errorString());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const ThemeIcon& icon : ThemeIcons) {
        if (!WriteIcon(folder, icon)) return 1;
    }
    return 0;
}

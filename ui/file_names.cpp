/*
 * Converts file names as text alone, neither making them absolute nor checking that they exist.
 */
#include "ui/file_names.h"

#include <QDir>
#include <QFile>

namespace ui {

std::filesystem::path ToPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

QString Shown(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

}  // namespace ui

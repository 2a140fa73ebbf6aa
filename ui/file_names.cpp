#include "ui/file_names.h"

#include <QDir>
#include <QFile>

namespace ui {

std::filesystem::path ToPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

QString Shown(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

bool NamesSpecialFile(const QString& fileName) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(ToPath(fileName), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

}  // namespace ui

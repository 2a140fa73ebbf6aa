#pragma once
// A file name as the window's dialogs give it, turned into the path the file functions take and
// into the text its messages show.

#include <QString>
#include <filesystem>

namespace ui {

// In the encoding Qt uses for names on the file system.
std::filesystem::path ToPath(const QString& fileName);
// With the platform's own separators.
QString Shown(const QString& fileName);

}  // namespace ui

#pragma once
// A file name as the window's dialogs give it, turned into the path the file functions take and
// into the text its messages show, and what it names.

#include <QString>
#include <filesystem>

namespace ui {

// In the encoding Qt uses for names on the file system.
std::filesystem::path ToPath(const QString& fileName);
// With the platform's own separators.
QString Shown(const QString& fileName);
// Whether the name, its symbolic links followed, is taken by what is neither a regular file nor
// a folder: a device, a FIFO, a socket.
bool NamesSpecialFile(const QString& fileName);

}  // namespace ui

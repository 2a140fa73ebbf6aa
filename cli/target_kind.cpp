#include "cli/target_kind.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/safe_file.h"

namespace cli {
namespace {

// Whether the name leads to the file open as descriptor 1. A character device has no place in it
// that a second writer could spoil (and a closed standard output is a read-only /dev/null), so it
// is opened by its name even as standard output. A pipe or a socket that is standard output goes
// through descriptor 1, since a socket cannot be opened by its name at all.
bool ReachesStandardOutput(const std::filesystem::path& file) {
    struct stat target {};
    struct stat standard {};
    return ::stat(file.c_str(), &target) == 0 && !S_ISCHR(target.st_mode) &&
           ::fstat(STDOUT_FILENO, &standard) == 0 && standard.st_dev == target.st_dev &&
           standard.st_ino == target.st_ino;
}

}  // namespace

TargetKind KindOf(const std::filesystem::path& file) {
    if (file == "-" || ReachesStandardOutput(file)) return TargetKind::StandardOutput;
    return files::NamesSpecialFile(file) ? TargetKind::Special : TargetKind::File;
}

bool HasFilesBeside(const std::filesystem::path& file) { return KindOf(file) == TargetKind::File; }

std::string ShownName(const std::filesystem::path& file) {
    return file == "-" ? std::string("standard output") : file.string();
}

std::string ShownInput(const std::filesystem::path& file) {
    return file == "-" ? std::string("standard input") : file.string();
}

}  // namespace cli

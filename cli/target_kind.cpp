#include "cli/target_kind.h"

#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

bool IsStandardOutput(const struct stat& file) {
    struct stat standard {};
    return ::fstat(STDOUT_FILENO, &standard) == 0 && standard.st_dev == file.st_dev &&
           standard.st_ino == file.st_ino;
}

}  // namespace

TargetKind KindOf(const std::filesystem::path& file) {
    if (file == "-") return TargetKind::StandardOutput;
    struct stat target {};
    if (::stat(file.c_str(), &target) != 0) return TargetKind::File;
    // A character device has no place in it that a second writer could spoil (and a closed
    // standard output is a read-only /dev/null), so it is opened by its name even as standard
    // output. A pipe or a socket that is standard output goes through descriptor 1, since a
    // socket cannot be opened by its name at all.
    if (!S_ISCHR(target.st_mode) && IsStandardOutput(target)) return TargetKind::StandardOutput;
    return S_ISREG(target.st_mode) || S_ISDIR(target.st_mode) ? TargetKind::File
                                                              : TargetKind::Special;
}

bool HasFilesBeside(const std::filesystem::path& file) { return KindOf(file) == TargetKind::File; }

std::string ShownName(const std::filesystem::path& file) {
    return file == "-" ? std::string("standard output") : file.string();
}

std::string ShownInput(const std::filesystem::path& file) {
    return file == "-" ? std::string("standard input") : file.string();
}

}  // namespace cli

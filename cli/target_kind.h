#pragma once
// What an output's name leads to, which decides how the output is written and whether the files
// that go beside it (an .obj's .mtl, a heightmap's .json) are written at all.

#include <cstdint>
#include <filesystem>
#include <string>

namespace cli {

enum class TargetKind : std::uint8_t {
    // "-", or another name of the file open as descriptor 1 (/dev/stdout, /dev/fd/1,
    // /proc/self/fd/1, or the very file the shell redirected it to): written to descriptor 1
    // where it stands, so that what the shell or an earlier command wrote there stays.
    StandardOutput,
    // A device, a FIFO or a socket, a terminal even when it is standard output: written in place,
    // with nothing beside it.
    Special,
    // A regular file, or a name with no file yet, replaced whole; also a folder, which the
    // writer refuses.
    File,
};

TargetKind KindOf(const std::filesystem::path& file);

// Whether the output gets the files that go beside it: a regular file does, while a device or a
// stream has no place beside it for them.
bool HasFilesBeside(const std::filesystem::path& file);

// The file as a message names it: "standard output" for "-", else its name as given; for the
// file --load reads, "standard input" for "-".
std::string ShownName(const std::filesystem::path& file);
std::string ShownInput(const std::filesystem::path& file);

}  // namespace cli

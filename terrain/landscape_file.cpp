#include "terrain/landscape_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "terrain/generate.h"
#include "terrain/grid.h"

namespace terrain {
namespace {

constexpr std::size_t RecordSize = 6;
constexpr std::size_t MaxFileSize = 1 + RecordSize * MaxVertices;
using FileBytes = std::array<std::uint8_t, MaxFileSize>;

bool Fail(FileError* error, std::string reason) {
    if (error) error->reason = std::move(reason);
    return false;
}

std::string SystemReason(int code) { return std::strerror(code); }

// Closes the descriptor on every path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Returns 0, or the errno of a failed close (a late write error shows here).
    int Close() {
        if (fd_ < 0) return 0;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Removes a temporary file unless it was kept by a successful rename.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!kept_) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// Returns 0 or the errno of the failure; a short count without an error reads as end of file.
int ReadUpTo(int fd, std::uint8_t* data, std::size_t wanted, std::size_t& got) {
    got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, data + got, wanted - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::size_t Encode(FileBytes& bytes) {
    bytes[0] = GridDepth();
    std::size_t at = 1;
    for (std::size_t i = 0; i < VertexCount; ++i) {
        for (const std::int16_t field : {VertexGrid[i].X, VertexGrid[i].Y, VertexGrid[i].Z}) {
            const auto bits = static_cast<std::uint16_t>(field);
            bytes[at++] = static_cast<std::uint8_t>(bits & 0xFFu);
            bytes[at++] = static_cast<std::uint8_t>(bits >> 8);
        }
    }
    return at;
}

std::int16_t DecodeField(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

// Writes straight into a special file (a device or a pipe), which cannot be replaced by rename.
bool WriteInPlace(const std::filesystem::path& file, const FileBytes& bytes, std::size_t size,
                  FileError* error) {
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!fd.valid()) return Fail(error, "cannot open for writing: " + SystemReason(errno));
    if (const int code = WriteAll(fd.get(), bytes.data(), size)) {
        return Fail(error, "cannot write: " + SystemReason(code));
    }
    if (const int code = fd.Close()) return Fail(error, "cannot write: " + SystemReason(code));
    return true;
}

::mode_t NewFileMode(const struct stat* existing) {
    if (existing) return existing->st_mode & 07777;
    const ::mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::uint32_t LandscapeFileSize(std::uint8_t depth) {
    const std::uint32_t side = (1u << (depth - 1)) + 1;
    return 1 + static_cast<std::uint32_t>(RecordSize) * (side * (side + 1) / 2);
}

bool SaveLandscape(const std::filesystem::path& file, FileError* error) {
    FileBytes bytes{};
    const std::size_t size = Encode(bytes);

    struct stat target = {};
    const bool exists = ::stat(file.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) return Fail(error, "is a folder");
    if (exists && !S_ISREG(target.st_mode)) return WriteInPlace(file, bytes, size, error);
    // A rename asks only the folder, so a file its owner protected would be replaced unasked.
    if (exists && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        return Fail(error, "cannot write: " + SystemReason(errno));
    }
    // Through a symbolic link the linked file is replaced, beside itself, and the link stays.
    std::error_code unresolved;
    std::filesystem::path replaced = exists ? std::filesystem::canonical(file, unresolved) : file;
    if (unresolved) replaced = file;

    const std::filesystem::path folder =
        replaced.parent_path().empty() ? "." : replaced.parent_path();
    std::string hiddenName(".");
    hiddenName.append(replaced.filename().string()).append(".XXXXXX");
    std::string pattern = (folder / hiddenName).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return Fail(error, "cannot create: " + SystemReason(errno));
    TemporaryFile temporary(pattern);
    FileDescriptor descriptor(fd);

    if (const int code = WriteAll(descriptor.get(), bytes.data(), size)) {
        return Fail(error, "cannot write: " + SystemReason(code));
    }
    if (::fchmod(descriptor.get(), NewFileMode(exists ? &target : nullptr)) != 0 ||
        ::fsync(descriptor.get()) != 0) {
        return Fail(error, "cannot write: " + SystemReason(errno));
    }
    if (const int code = descriptor.Close()) {
        return Fail(error, "cannot write: " + SystemReason(code));
    }
    if (::rename(temporary.path().c_str(), replaced.c_str()) != 0) {
        return Fail(error, "cannot replace the file: " + SystemReason(errno));
    }
    temporary.Keep();
    return true;
}

bool LoadLandscape(const std::filesystem::path& file, FileError* error) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return Fail(error, "cannot open: " + SystemReason(errno));
    struct stat info = {};
    if (::fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode)) return Fail(error, "is a folder");

    // The depth comes first and says how much more to read; a wrong one stops the reading there.
    FileBytes bytes{};
    std::size_t got = 0;
    if (const int code = ReadUpTo(fd.get(), bytes.data(), 1, got)) {
        return Fail(error, "cannot read: " + SystemReason(code));
    }
    if (got == 1 && bytes[0] >= MinPlys && bytes[0] <= MaxPlys) {
        std::size_t records = 0;
        const std::size_t rest = LandscapeFileSize(bytes[0]) - 1;
        const int code = ReadUpTo(fd.get(), bytes.data() + 1, rest, records);
        if (code) return Fail(error, "cannot read: " + SystemReason(code));
        got += records;
    }
    return DecodeLandscape(std::span(bytes).first(got), error);
}

bool DecodeLandscape(std::span<const std::uint8_t> bytes, FileError* error) {
    if (bytes.empty()) return Fail(error, "not a landscape file: the file is empty");
    const std::uint8_t depth = bytes[0];
    if (depth < MinPlys || depth > MaxPlys) {
        return Fail(error, "not a landscape file: depth byte " + std::to_string(depth) +
                               " (must be 1 to 8)");
    }
    const std::size_t size = LandscapeFileSize(depth);
    if (bytes.size() < size) {
        return Fail(error, "file ends after " + std::to_string(bytes.size()) + " of " +
                               std::to_string(size) + " bytes");
    }

    Plys = depth;
    NewTerrain();
    for (std::size_t i = 0; i < VertexCount; ++i) {
        const std::uint8_t* record = bytes.data() + 1 + RecordSize * i;
        VertexGrid[i] =
            MakeVertex(DecodeField(record), DecodeField(record + 2), DecodeField(record + 4));
    }
    return true;
}

}  // namespace terrain

/*
 * Turns the landscape in memory into its file bytes and back. A load passes through three layers,
 * each ending in the next: LoadLandscape opens the path, ReadLandscape reads a descriptor into a
 * local buffer, and DecodeLandscape checks those bytes and replaces the grid. The terrain
 * variables are first written after the last check in DecodeLandscape, so any earlier return
 * leaves them alone. A save encodes into a local buffer and hands the bytes to files::WriteWhole.
 */
#include "terrain/landscape_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "files/safe_file.h"
#include "terrain/generate.h"
#include "terrain/grid.h"

namespace terrain {
namespace {

constexpr std::size_t RecordSize = 6;
// Ties the header's literal to the grid's capacity: 1 + 6 * 8385 = 50311.
static_assert(MaxLandscapeFileSize == 1 + RecordSize * MaxVertices);

// Accepts a null error, and returns false so that a caller can report and leave in one statement.
bool Fail(FileError* error, std::string reason) {
    if (error) error->reason = std::move(reason);
    return false;
}

std::string SystemReason(int code) { return std::strerror(code); }

// Closes the descriptor on every path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A copy would close the same descriptor a second time.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Returns 0 or the errno of the failure; a short count without an error reads as end of file.
int ReadUpTo(int fd, std::uint8_t* data, std::size_t wanted, std::size_t& got) {
    got = 0;
    while (got < wanted) {
        // A read may deliver less than asked, as pipes often do, so each pass asks for the
        // remainder and appends it after what has arrived.
        const ssize_t n = ::read(fd, data + got, wanted - got);
        if (n < 0) {
            // A signal arrived before any data did; nothing is lost by asking again.
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

std::int16_t DecodeField(const std::uint8_t* p) {
    // Low byte first whatever the host's byte order: D0 8A gives 0x8AD0 = 35536, which as a signed
    // value is -30000.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

std::uint32_t LandscapeFileSize(std::uint8_t depth) {
    // The depth must already be in range, since 0 would shift by a negative count. Depth 3 gives
    // side 5, 15 records and 91 bytes.
    const std::uint32_t side = (1u << (depth - 1)) + 1;
    return 1 + static_cast<std::uint32_t>(RecordSize) * (side * (side + 1) / 2);
}

std::span<const std::uint8_t> EncodeLandscape(LandscapeFileBytes& buffer) {
    // The loop below writes as many records as the grid holds, so the depth byte has to describe
    // that same grid or a reader would expect another size.
    buffer[0] = GridDepth();
    std::size_t at = 1;
    for (std::size_t i = 0; i < VertexCount; ++i) {
        for (const std::int16_t field : {VertexGrid[i].X, VertexGrid[i].Y, VertexGrid[i].Z}) {
            const auto bits = static_cast<std::uint16_t>(field);
            buffer[at++] = static_cast<std::uint8_t>(bits & 0xFFu);
            buffer[at++] = static_cast<std::uint8_t>(bits >> 8);
        }
    }
    // The span points into the caller's buffer and is valid only as long as that is.
    return std::span(buffer).first(at);
}

bool SaveLandscape(const std::filesystem::path& file, FileError* error) {
    LandscapeFileBytes buffer{};
    const std::span<const std::uint8_t> bytes = EncodeLandscape(buffer);
    files::WriteError failure;
    if (files::WriteWhole(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                          failure)) {
        return true;
    }
    return Fail(error, failure.Sentence());
}

bool LoadLandscape(const std::filesystem::path& file, FileError* error, LoadFrom from) {
    // Opening a FIFO that no one writes would wait for a writer; without blocking it opens at
    // once, and then reads as empty unless a writer is there.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return Fail(error, "cannot open: " + SystemReason(errno));
    // A pipe's writer may still be on its way with the bytes, so the reads wait for them.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return Fail(error, "cannot read: " + SystemReason(errno));
    }
    return ReadLandscape(fd.get(), error, from);
}

bool ReadLandscape(int fd, FileError* error, LoadFrom from) {
    struct stat info = {};
    if (::fstat(fd, &info) != 0) return Fail(error, "cannot read: " + SystemReason(errno));
    // Opening a folder for reading succeeds, so it is caught here.
    if (S_ISDIR(info.st_mode)) return Fail(error, "is a folder");
    if (from == LoadFrom::RegularFile && !S_ISREG(info.st_mode)) {
        return Fail(error, "not a regular file");
    }
    // The depth comes first and says how much more to read; a wrong one stops the reading there.
    LandscapeFileBytes bytes{};
    std::size_t got = 0;
    if (const int code = ReadUpTo(fd, bytes.data(), 1, got)) {
        return Fail(error, "cannot read: " + SystemReason(code));
    }
    // An empty input or a bad depth falls through to DecodeLandscape, which words the reason. The
    // range check also keeps the second read inside the buffer.
    if (got == 1 && bytes[0] >= MinPlys && bytes[0] <= MaxPlys) {
        std::size_t records = 0;
        const std::size_t rest = LandscapeFileSize(bytes[0]) - 1;
        const int code = ReadUpTo(fd, bytes.data() + 1, rest, records);
        if (code) return Fail(error, "cannot read: " + SystemReason(code));
        // With depth 1 and only 6 of the 18 remaining bytes present, got becomes 7 and
        // DecodeLandscape reports 7 of 19 bytes.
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

    // NewTerrain derives VertexCount, the bound of the loop below, from Plys, so Plys is set
    // first. The random corners it stores are overwritten by the records, but drawing them still
    // advances the random sequence.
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

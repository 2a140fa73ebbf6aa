#pragma once
// The landscape file: one depth byte (1..8), then the grid's first VertexCount records, each X, Y
// and Z as signed 16-bit little-endian values. No header, no checksum; the size follows from the
// depth alone (19 bytes at 1 ply, 50311 at 8).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace terrain {

// Why a load or save failed, in words fit for the user ("file ends after 7 of 19 bytes").
struct FileError {
    std::string reason;
};

// Bytes in a landscape file of the given depth (1..8).
std::uint32_t LandscapeFileSize(std::uint8_t depth);

// The bytes of the largest landscape file, at 8 plys.
inline constexpr std::size_t MaxLandscapeFileSize = 50311;
using LandscapeFileBytes = std::array<std::uint8_t, MaxLandscapeFileSize>;

// The landscape in memory as its file holds it, with the depth of the grid (not Plys): the first
// bytes of the buffer, for callers that write it elsewhere than to a file (standard output).
std::span<const std::uint8_t> EncodeLandscape(LandscapeFileBytes& buffer);

// Writes the landscape in memory, with the depth of the grid (not Plys), through files::WriteWhole:
// a failure leaves any earlier file as it was and no partial file behind, a special file is
// written in place, and the reason reads "cannot create: ...", "cannot write: ...", "is a folder".
// Changes nothing in memory.
bool SaveLandscape(const std::filesystem::path& file, FileError* error = nullptr);

// Which files a load takes: any that can be read (a pipe too, which a shell's process substitution
// hands over), or only a regular file, where a device or a FIFO is refused unread.
enum class LoadFrom : std::uint8_t { AnyFile, RegularFile };

// Replaces the landscape with the file's. The whole file is read and checked first; only a good
// one sets Plys, runs NewTerrain and takes its records, so a failed load changes nothing at all.
// Bytes after the last record are ignored; any 16-bit values are taken as they are. Opening never
// waits, not even for a FIFO that no one writes (which then reads as empty).
bool LoadLandscape(const std::filesystem::path& file, FileError* error = nullptr,
                   LoadFrom from = LoadFrom::AnyFile);

// LoadLandscape from a descriptor already open for reading (standard input), from where it
// stands; it stays open.
bool ReadLandscape(int fd, FileError* error = nullptr, LoadFrom from = LoadFrom::AnyFile);

// The checks and the replacement of LoadLandscape over bytes already in memory, which hold the
// file's contents from its start; for callers that have no file (the fuzzer).
bool DecodeLandscape(std::span<const std::uint8_t> bytes, FileError* error = nullptr);

}  // namespace terrain

/*
 * Translates between formats, their names and file extensions, and tells which formats each kind
 * of output can write. The name table and the per-kind lists are the only data, and the lookups
 * are built on them.
 */
#include "cli/formats.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace cli {
namespace {

// The order must match FileFormat: NameOf indexes by the enum's value and FormatNamed casts a
// position back, so "png" at position 1 is FileFormat::Png.
constexpr std::array<std::string_view, 9> Names = {"bmp", "png", "svg", "pdf", "stl",
                                                   "obj", "ply", "pgm", "r16"};

constexpr FileFormat PictureFormats[] = {FileFormat::Bmp, FileFormat::Png, FileFormat::Svg,
                                         FileFormat::Pdf};
constexpr FileFormat MeshFormats[] = {FileFormat::Stl, FileFormat::Obj, FileFormat::Ply};
constexpr FileFormat HeightmapFormats[] = {FileFormat::Png, FileFormat::Pgm, FileFormat::R16};

// The file's extension with its dot, in lower case: ".png" for "Flood.PNG".
std::string LowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF.
    for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return extension;
}

}  // namespace

std::span<const FileFormat> FormatsOf(OutputKind kind) {
    switch (kind) {
    case OutputKind::Picture:
        return PictureFormats;
    case OutputKind::Mesh:
        return MeshFormats;
    case OutputKind::Heightmap:
        return HeightmapFormats;
    }
    return {};
}

std::string_view NameOf(FileFormat format) { return Names[static_cast<std::size_t>(format)]; }

std::optional<FileFormat> FormatNamed(std::string_view name) {
    const auto found = std::ranges::find(Names, name);
    if (found == Names.end()) return std::nullopt;
    return static_cast<FileFormat>(found - Names.begin());
}

std::optional<FileFormat> FormatByExtension(OutputKind kind, const std::filesystem::path& file) {
    if (file.stem().empty()) return std::nullopt;
    const std::string extension = LowerExtension(file);
    for (const FileFormat format : FormatsOf(kind)) {
        // The size test comes first because substr(1) throws on an empty extension. A name like
        // ".png" is all stem to std::filesystem, so it has none.
        if (extension.size() > 1 && extension.substr(1) == NameOf(format)) return format;
    }
    return std::nullopt;
}

bool GoesToStandardOutput(FileFormat format) { return format != FileFormat::Obj; }

std::string ListFormats(std::span<const FileFormat> formats, std::string_view prefix) {
    std::string list;
    for (std::size_t k = 0; k < formats.size(); ++k) {
        // The last separator is " or ", so three formats read "a, b or c".
        if (k > 0) list += k + 1 == formats.size() ? " or " : ", ";
        list.append(prefix).append(NameOf(formats[k]));
    }
    return list;
}

}  // namespace cli

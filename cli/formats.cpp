/*
 * Tables of the file formats and the lookups over them. One name table, indexed by a format's
 * enumeration value, serves both directions: a format finds its name by position, and a file
 * extension is compared with the names of the formats its kind of output writes. The tables are
 * constant, so the spans and views handed out stay valid for the whole run.
 */
#include "cli/formats.h"

#include <array>
#include <cctype>
#include <vector>

#include "cli/sentence_list.h"

namespace cli {
namespace {

// NameOf indexes this with the enumeration value, so a format added to FileFormat needs its name
// at the same position here.
constexpr std::array<std::string_view, 11> Names = {"bmp", "png", "svg", "pdf", "stl", "obj",
                                                    "ply", "glb", "pgm", "r16", "tif"};

// The formats in the order of their names, which is the enumeration's.
constexpr auto Every = [] {
    std::array<FileFormat, Names.size()> formats{};
    for (std::size_t k = 0; k < formats.size(); ++k) formats[k] = static_cast<FileFormat>(k);
    return formats;
}();

constexpr FileFormat PictureFormats[] = {FileFormat::Bmp, FileFormat::Png, FileFormat::Svg,
                                         FileFormat::Pdf};
constexpr FileFormat MeshFormats[] = {FileFormat::Stl, FileFormat::Obj, FileFormat::Ply,
                                      FileFormat::Glb};
constexpr FileFormat HeightmapFormats[] = {FileFormat::Png, FileFormat::Pgm, FileFormat::R16,
                                           FileFormat::Tif};

// The file's extension with its dot, in lower case: ".png" for "Flood.PNG".
std::string LowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // std::tolower is undefined for a negative char, which a byte above 127 can be, hence the
    // unsigned char.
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

std::span<const FileFormat> AllFormats() { return Every; }

std::optional<FileFormat> FormatByExtension(OutputKind kind, const std::filesystem::path& file) {
    // Catches a path without a file name, such as "out/". For ".png" the stem is the whole name
    // and the extension is empty, so the size test below turns it away.
    if (file.stem().empty()) return std::nullopt;
    const std::string extension = LowerExtension(file);
    for (const FileFormat format : FormatsOf(kind)) {
        if (extension.size() > 1 && extension.substr(1) == NameOf(format)) return format;
    }
    return std::nullopt;
}

std::string ListFormats(std::span<const FileFormat> formats, std::string_view prefix) {
    std::vector<std::string_view> names;
    for (const FileFormat format : formats) names.push_back(NameOf(format));
    return ListInSentence(names, prefix);
}

}  // namespace cli

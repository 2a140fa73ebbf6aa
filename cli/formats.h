#pragma once
// The file formats of varnello-cli's pictures, meshes and heightmaps. A file name's extension
// chooses one; where no extension can (standard output, a device, a FIFO), --format names it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

enum class FileFormat : std::uint8_t { Bmp, Png, Svg, Pdf, Stl, Obj, Ply, Glb, Pgm, R16, Tif };

// The outputs that write a format: -o, --export and --heightmap.
enum class OutputKind : std::uint8_t { Picture, Mesh, Heightmap };

// The formats a kind of output writes, in the order the help lists them.
std::span<const FileFormat> FormatsOf(OutputKind kind);

// The format's name, as --format takes it and as the extension writes it after its dot: "png".
std::string_view NameOf(FileFormat format);

// Every format, in the order --format lists them: pictures, meshes, then heightmaps.
std::span<const FileFormat> AllFormats();

// The format the file name's extension gives an output of this kind, in any letter case; none
// for a name without one of the kind's extensions, or with nothing before the dot.
std::optional<FileFormat> FormatByExtension(OutputKind kind, const std::filesystem::path& file);

// The formats as a list in a sentence: ".bmp, .png, .svg or .pdf" with the prefix ".".
std::string ListFormats(std::span<const FileFormat> formats, std::string_view prefix);

}  // namespace cli

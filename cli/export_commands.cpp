#include "cli/export_commands.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>

#include <cctype>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/run.h"
#include "export/heightmap.h"
#include "export/mesh.h"
#include "export/obj.h"
#include "export/ply.h"
#include "export/stl.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace cli {
namespace {

struct OutputFile {
    std::filesystem::path path;
    std::string bytes;
};

// Writes the files together: each goes to a temporary beside its target, and the targets are
// replaced only after every temporary was written in full, so a failure leaves no partial file.
bool WriteFiles(const std::vector<OutputFile>& files, std::ostream& err) {
    std::vector<std::unique_ptr<QSaveFile>> saves;
    const auto fail = [&](const OutputFile& file, const QString& reason) {
        err << "varnello-cli: cannot write " << file.path.string() << ": " << reason.toStdString()
            << "\n";
        return false;
    };
    for (const OutputFile& file : files) {
        if (std::filesystem::is_directory(file.path)) return fail(file, "is a folder");
        auto& save = *saves.emplace_back(
            std::make_unique<QSaveFile>(QString::fromStdString(file.path.string())));
        if (!save.open(QIODevice::WriteOnly)) return fail(file, save.errorString());
        const auto size = static_cast<qint64>(file.bytes.size());
        if (save.write(file.bytes.data(), size) != size) return fail(file, save.errorString());
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!saves[k]->commit()) return fail(files[k], saves[k]->errorString());
    }
    return true;
}

std::string PngBytes(const exporter::Heightmap& map) {
    QImage image(map.side, map.side, QImage::Format_Grayscale16);
    for (int row = 0; row < map.side; ++row) {
        auto* line = reinterpret_cast<quint16*>(image.scanLine(row));
        for (int column = 0; column < map.side; ++column) {
            line[column] = map.gray[static_cast<std::size_t>(row) * map.side +
                                    static_cast<std::size_t>(column)];
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::vector<OutputFile> MeshFiles(const std::filesystem::path& file, const exporter::Mesh& mesh) {
    const std::string extension = LowerExtension(file);
    if (extension == ".stl") return {{file, exporter::StlBytes(mesh)}};
    if (extension == ".ply") return {{file, exporter::PlyBytes(mesh)}};
    std::filesystem::path library = file;
    library.replace_extension(".mtl");
    return {{library, exporter::MtlText()},
            {file, exporter::ObjText(mesh, library.filename().string())}};
}

// Where the one integer conversion of a pattern sits, and how it pads.
struct Conversion {
    std::size_t at = 0;      // index of its %
    std::size_t length = 0;  // characters from % to d
    std::size_t width = 0;
    char pad = ' ';
};

// Finds the conversion, or says why the pattern has not exactly one and nothing else.
std::string FindConversion(std::string_view pattern, Conversion& found) {
    std::size_t conversions = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] != '%') continue;
        Conversion c{k, 1, 0, ' '};
        if (k + c.length < pattern.size() && pattern[k + c.length] == '0') c.pad = '0', ++c.length;
        for (int digits = 0; digits < 2 && k + c.length < pattern.size() &&
                             std::isdigit(static_cast<unsigned char>(pattern[k + c.length]));
             ++digits) {
            c.width = c.width * 10 + static_cast<std::size_t>(pattern[k + c.length] - '0');
            ++c.length;
        }
        if (k + c.length >= pattern.size() || pattern[k + c.length] != 'd') {
            return "has a % directive other than %d, %Nd or %0Nd";
        }
        ++c.length;
        found = c;
        ++conversions;
        k += c.length - 1;
    }
    if (conversions == 0) return "has no %d for the sea level";
    if (conversions > 1) return "has more than one %d";
    return {};
}

}  // namespace

std::string CheckSweepPattern(std::string_view pattern) {
    Conversion ignored;
    return FindConversion(pattern, ignored);
}

std::string SweepFileName(std::string_view pattern, std::uint16_t seaLevel) {
    Conversion c;
    FindConversion(pattern, c);
    std::string number = std::to_string(seaLevel);
    if (number.size() < c.width) number.insert(0, c.width - number.size(), c.pad);
    return std::string(pattern.substr(0, c.at)) + number +
           std::string(pattern.substr(c.at + c.length));
}

int RunExports(const CliOptions& options, const std::optional<std::uint32_t>& seed,
               std::ostream& err) {
    if (options.exportFile) {
        const exporter::Mesh mesh = exporter::BuildSolid(exporter::MeshDepth(), options.baseDepth);
        if (mesh.triangles.empty()) {
            err << "varnello-cli: cannot export " << options.exportFile->string()
                << ": the ground triangle of the landscape has no area\n";
            return ExitIoError;
        }
        if (!WriteFiles(MeshFiles(*options.exportFile, mesh), err)) return ExitIoError;
    }
    if (options.heightmap) {
        const exporter::Heightmap map = exporter::MakeHeightmap();
        const bool png = LowerExtension(*options.heightmap) == ".png";
        std::filesystem::path sidecar = *options.heightmap;
        sidecar.replace_extension(".json");
        const exporter::SidecarFacts facts{terrain::GridDepth(), seed, terrain::SeaLevel,
                                           terrain::WorldScale};
        if (!WriteFiles({{*options.heightmap, png ? PngBytes(map) : exporter::PgmBytes(map)},
                         {sidecar, exporter::SidecarJson(map, facts)}},
                        err)) {
            return ExitIoError;
        }
    }
    return ExitOk;
}

std::vector<SweepPicture> SweepPictures(const SeaSweep& sweep, std::string_view pattern) {
    std::vector<SweepPicture> pictures;
    for (std::uint32_t level = sweep.from; level <= sweep.to; level += sweep.step) {
        const auto seaLevel = static_cast<std::uint16_t>(level);
        pictures.push_back({SweepFileName(pattern, seaLevel), seaLevel});
    }
    return pictures;
}

std::string CheckExportOptions(const CliOptions& options) {
    if (!options.sweep) return {};
    if (!options.output) {
        return "option --sweep needs -o PATTERN to name its pictures (e.g. flood-%04d.png)";
    }
    const std::string pattern = options.output->string();
    if (const std::string reason = CheckSweepPattern(pattern); !reason.empty()) {
        return "option -o: the pattern '" + pattern + "' " + reason;
    }
    return {};
}

void PrintWaterShare(std::ostream& out) {
    std::ostringstream share;
    share << std::fixed << std::setprecision(2)
          << 100.0 * exporter::WaterShare(exporter::MeshDepth());
    out << "water " << share.str() << "%\n";
}

}  // namespace cli

#include "cli/export_commands.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>

#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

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
bool WriteFiles(const std::vector<OutputFile>& files, CliFailure& failure) {
    std::vector<std::unique_ptr<QSaveFile>> saves;
    const auto fail = [&](const OutputFile& file, const QString& reason) {
        failure = {"cannot write " + file.path.string() + ": " + reason.toStdString(), ExitIoError};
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

std::string PngBytes(const exporter::Heightmap& map, const std::string& description) {
    QImage image(map.side, map.side, QImage::Format_Grayscale16);
    image.setText(QStringLiteral("Software"), QString::fromStdString(Software()));
    image.setText(QStringLiteral("Description"), QString::fromStdString(description));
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

std::vector<OutputFile> MeshFiles(const std::filesystem::path& file, const exporter::Mesh& mesh,
                                  const std::string& description) {
    const std::string extension = LowerExtension(file);
    if (extension == ".stl") return {{file, exporter::StlBytes(mesh, description)}};
    if (extension == ".ply") return {{file, exporter::PlyBytes(mesh, description)}};
    std::filesystem::path library = file;
    library.replace_extension(".mtl");
    return {{library, exporter::MtlText()},
            {file, exporter::ObjText(mesh, library.filename().string(), description)}};
}

}  // namespace

bool RunExports(const CliOptions& options, const LandscapeOrigin& origin, CliFailure& failure) {
    if (options.exportFile) {
        const std::uint8_t depth = exporter::MeshDepth();
        const exporter::Mesh mesh = exporter::BuildSolid(depth, options.baseDepth);
        if (mesh.triangles.empty()) {
            failure = {"cannot export " + options.exportFile->string() +
                           ": the ground triangle of the landscape has no area",
                       ExitIoError};
            return false;
        }
        if (!WriteFiles(
                MeshFiles(*options.exportFile, mesh, Describe(origin, depth, terrain::SeaLevel)),
                failure)) {
            return false;
        }
    }
    if (options.heightmap) {
        const exporter::Heightmap map = exporter::MakeHeightmap();
        const bool png = LowerExtension(*options.heightmap) == ".png";
        std::filesystem::path sidecar = *options.heightmap;
        sidecar.replace_extension(".json");
        const exporter::SidecarFacts facts{terrain::GridDepth(), origin.seed, terrain::SeaLevel,
                                           terrain::WorldScale};
        const std::string description = Describe(origin, facts.plys, facts.seaLevel);
        if (!WriteFiles(
                {{*options.heightmap, png ? PngBytes(map, description) : exporter::PgmBytes(map)},
                 {sidecar, exporter::SidecarJson(map, facts)}},
                failure)) {
            return false;
        }
    }
    return true;
}

void PrintWaterShare(std::ostream& out) {
    std::ostringstream share;
    share << std::fixed << std::setprecision(2)
          << 100.0 * exporter::WaterShare(exporter::MeshDepth());
    out << "water " << share.str() << "%\n";
}

}  // namespace cli

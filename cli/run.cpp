#include "cli/run.h"

#include <algorithm>
#include <optional>

#include "cli/export_commands.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/progress_bar.h"
#include "cli/stage_times.h"
#include "render/colors.h"
#include "render/pass.h"
#include "render/settings.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/random.h"
#include "terrain/settings.h"
#include "terrain/state.h"

namespace cli {
namespace {

constexpr std::string_view ProgramName = "varnello-cli";
constexpr std::string_view Version = VARNELLO_VERSION;  // the project version, from CMake

void Generate(std::uint8_t plys, std::uint32_t seed) {
    terrain::SeedRandom(seed);
    terrain::Plys = plys;
    terrain::GenerateTerrain();
}

void PrintInfo(std::ostream& out, const std::optional<std::uint32_t>& seed) {
    using terrain::VertexGrid;
    const auto landscape = std::span(VertexGrid).first(terrain::VertexCount);
    const auto [lowest, highest] =
        std::ranges::minmax(landscape, {}, [](const terrain::TVertex& v) { return v.Z; });
    out << "plys " << int{terrain::GridDepth()} << "\n"
        << "vertices " << terrain::VertexCount << "\n"
        << "lowest " << lowest.Z << "\n"
        << "highest " << highest.Z << "\n";
    if (seed) out << "seed " << *seed << "\n";
}

// Pictures bigger than this take long enough to earn a progress bar on a terminal.
constexpr std::int64_t LongPassPixels = 4'000'000;

void SelectDrawing(const CliOptions& options) {
    render::DrawMode = options.mode;
    if (options.printerColors) {
        render::UsePrinterColors();
    } else {
        render::UseScreenColors();
    }
}

// Draws each picture at its sea level, under one progress bar on a terminal when the whole job
// is long; stops at the first failure, naming its file. The sea level is as before afterwards.
bool DrawPictures(const CliOptions& options, std::span<const SweepPicture> pictures,
                  std::ostream& err, StageTimes& times) {
    const GuiSession gui;
    const PictureSize size{options.width, options.height};
    const auto count = static_cast<std::int64_t>(pictures.size());
    const bool longPass = std::int64_t{size.width} * size.height * count >= LongPassPixels;
    render::NoProgress quiet;
    std::optional<ProgressBar> bar;
    if (longPass && IsTerminal(err)) {
        bar.emplace(err, static_cast<std::int32_t>(render::FacetTotalFor(terrain::Plys) * count));
    }
    render::Progress& progress = bar ? static_cast<render::Progress&>(*bar) : quiet;
    // Each picture sets its own sea level; the guard puts the run's back however the loop ends.
    const terrain::TerrainStateGuard restoreSeaLevel;
    std::string reason;
    const auto failed = std::ranges::find_if(pictures, [&](const SweepPicture& picture) {
        terrain::SeaLevel = picture.seaLevel;
        return !WritePicture(picture.file, *FormatOf(picture.file), size, progress, times, reason);
    });
    if (bar) bar->Finish();
    if (failed == pictures.end()) return true;
    err << ProgramName << ": cannot write " << failed->file.string() << ": " << reason << "\n";
    return false;
}

}  // namespace

int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<CliOptions> parsed = ParseOptions(args, error);
    if (!parsed) {
        err << ProgramName << ": " << error << "\n";
        return ExitUsage;
    }
    const CliOptions& options = *parsed;
    if (error = CheckExportOptions(options); !error.empty()) {
        err << ProgramName << ": " << error << "\n";
        return ExitUsage;
    }
    if (options.help) {
        out << HelpText();
        return ExitOk;
    }
    if (options.version) {
        out << ProgramName << " " << Version << "\n";
        return ExitOk;
    }

    terrain::SeaLevel = options.seaLevel;
    StageTimes times;
    std::optional<std::uint32_t> seed;
    if (options.load) {
        terrain::FileError failure;
        bool loaded = false;
        times.SetSource("load", StageTimes::Time([&] {
                            loaded = terrain::LoadLandscape(*options.load, &failure);
                        }));
        if (!loaded) {
            err << ProgramName << ": cannot load " << options.load->string() << ": "
                << failure.reason << "\n";
            return ExitIoError;
        }
        if (options.plys) terrain::Plys = *options.plys;
    } else {
        seed = options.seed.value_or(terrain::ClockSeed());
        times.SetSource("generate", StageTimes::Time([&] {
                            Generate(options.plys.value_or(terrain::DefaultPlys), *seed);
                        }));
    }

    if (options.save) {
        terrain::FileError failure;
        bool saved = false;
        times.AddWrite(
            StageTimes::Time([&] { saved = terrain::SaveLandscape(*options.save, &failure); }));
        if (!saved) {
            err << ProgramName << ": cannot save " << options.save->string() << ": "
                << failure.reason << "\n";
            return ExitIoError;
        }
    }
    if (options.info) {
        PrintInfo(out, seed);
        PrintWaterShare(out);
    }
    if (const int status = RunExports(options, seed, err); status != ExitOk) return status;

    SelectDrawing(options);
    std::string reason;
    if (options.trace &&
        !WriteTrace(*options.trace, out, {options.width, options.height}, times, reason)) {
        err << ProgramName << ": cannot write trace " << options.trace->string() << ": " << reason
            << "\n";
        return ExitIoError;
    }
    const std::vector<SweepPicture> pictures =
        options.sweep    ? SweepPictures(*options.sweep, options.output->string())
        : options.output ? std::vector<SweepPicture>{{*options.output, terrain::SeaLevel}}
                         : std::vector<SweepPicture>{};
    if (!pictures.empty() && !DrawPictures(options, pictures, err, times)) return ExitIoError;
    if (options.time) times.Print(err);
    return ExitOk;
}

}  // namespace cli

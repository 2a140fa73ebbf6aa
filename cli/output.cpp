#include "cli/output.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "cli/description.h"
#include "cli/output_device.h"
#include "cli/pdf_date.h"
#include "cli/stage_times.h"
#include "cli/standard_output.h"
#include "cli/target_kind.h"
#include "export/png.h"
#include "files/safe_file.h"
#include "render/pass.h"
#include "render/qt/image_canvas.h"
#include "render/qt/painter_canvas.h"
#include "render/qt/picture.h"
#include "render/trace_canvas.h"
#include "terrain/grid.h"

namespace cli {
namespace {

// The application keeps pointers to its arguments for its whole life.
int GuiArgc = 1;
char GuiName[] = "varnello-cli";
char PlatformOption[] = "-platform";
char Offscreen[] = "offscreen";
char* GuiArgv[] = {GuiName, PlatformOption, Offscreen, nullptr};

// Where a picture's or a trace's bytes go: the run's standard output for a name that leads
// there, else the file.
bool IsStandardOutput(const std::filesystem::path& file) {
    return KindOf(file) == TargetKind::StandardOutput;
}

CliFailure CannotWrite(const std::filesystem::path& file, const std::string& why) {
    return {"cannot write " + ShownName(file) + ": " + why, ExitIoError};
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

std::string NoMemoryFor(render::qt::PictureSize size) {
    return "not enough memory for a picture of " + std::to_string(size.width) + "x" +
           std::to_string(size.height) + " pixels";
}

bool IsBitmap(FileFormat format) { return format == FileFormat::Bmp || format == FileFormat::Png; }

// Whether an application would run on the offscreen platform and take its palette from it: the
// platform named "offscreen" or not at all, and no theme asked for. Any other name, even an empty
// one, lets Qt choose the platform, and a theme that QT_QPA_PLATFORMTHEME names may give its own
// palette.
bool OnPlainOffscreen(const char* platform) {
    const char* theme = std::getenv("QT_QPA_PLATFORMTHEME");
    const bool offscreen = platform == nullptr || std::string_view(platform) == "offscreen";
    return offscreen && (theme == nullptr || *theme == '\0');
}

// The encoding's share of a bitmap's steps, told row by row.
class EncodingProgress {
public:
    EncodingProgress(render::Progress& progress, std::int32_t rows)
        : progress_(progress), rows_(rows) {}

    void RowsDone(std::int32_t rows) {
        const std::int32_t share = render::FacetTotalFor(terrain::Plys);
        const auto steps = static_cast<std::int32_t>(std::int64_t{share} * rows / rows_);
        if (steps == stepped_) return;
        // A bar counts what it is told, in any amounts.
        progress_.StepProgress(static_cast<std::uint16_t>(steps - stepped_));
        stepped_ = steps;
    }

private:
    render::Progress& progress_;
    std::int32_t rows_;
    std::int32_t stepped_ = 0;
};

// Why a step of a picture failed, in words for the user; nothing when it did not.
using Fault = std::optional<std::string>;

// One job's picture drawn into a device in its format, its pass timed from the end of the clear.
class PictureDrawing {
public:
    PictureDrawing(const PictureJob& job, render::Progress& progress)
        : job_(job), progress_(progress) {}

    // Draws into the device, then reports what went wrong, a failed write before the writer's
    // own complaint, which only follows from it.
    Fault Into(OutputDevice& device) {
        const Fault fault = Draw(device);
        if (!device.failure().empty()) return device.failure();
        return fault;
    }

    double PassMs() const { return passMs_; }
    // The writing of the file starts where the pass ends.
    double MsSincePass() const { return sincePass_.Milliseconds(); }

private:
    Fault Draw(QIODevice& device) {
        switch (job_.format) {
        case FileFormat::Svg:
            return Svg(device);
        case FileFormat::Pdf:
            return Pdf(device);
        default:
            return Bitmap(device);
        }
    }

    void DrawTimed(render::Canvas& canvas) {
        Stopwatch pass;
        render::qt::DrawPicture(canvas, progress_, job_.size, job_.size,
                                [&pass] { pass.Restart(); });
        passMs_ = pass.Milliseconds();
        sincePass_.Restart();
    }

    // On a vector device of the picture's size (an SVG generator, a PDF writer), through
    // QPainter.
    Fault Paint(QPaintDevice& device) {
        QPainter painter;
        if (!painter.begin(&device)) return "cannot draw on the picture";
        const auto grays = render::qt::GrayPalette();
        render::qt::PainterCanvas canvas(painter, grays);
        DrawTimed(canvas);
        if (!painter.end()) return "cannot finish the drawing";
        return std::nullopt;
    }

    Fault Bitmap(QIODevice& device) {
        const render::qt::PictureSize size = job_.size;
        QImage image(size.width, size.height, QImage::Format_RGB32);
        if (image.isNull()) return NoMemoryFor(size);
        {
            const auto grays = render::qt::GrayPalette();
            render::qt::ImageCanvas canvas(image, grays);
            DrawTimed(canvas);
        }
        EncodingProgress encoding(progress_, size.height);
        if (job_.format == FileFormat::Png) {
            const exporter::PngText texts[] = {{"Software", Software()},
                                               {"Description", job_.description}};
            const exporter::PngOutput output{
                [&device](std::string_view bytes) {
                    const auto length = static_cast<qint64>(bytes.size());
                    return device.write(bytes.data(), length) == length;
                },
                [&encoding](std::int32_t rows) { encoding.RowsDone(rows); }};
            const exporter::RgbPixels pixels{
                reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(),
                image.height(), image.bytesPerLine() / 4};
            std::string why;
            if (!exporter::WritePicturePng(pixels, texts, output, why)) return why;
            return std::nullopt;
        }
        // Without an application Qt gives a new image 100 dots an inch, not the offscreen
        // screen's 96, and the BMP writer records it.
        if (QCoreApplication::instance() == nullptr) {
            image.setDotsPerMeterX(OffscreenDotsPerMeter);
            image.setDotsPerMeterY(OffscreenDotsPerMeter);
        }
        // Qt writes a BMP at once, without rows to tell.
        if (!image.save(&device, "BMP")) return "cannot encode the picture";
        encoding.RowsDone(size.height);
        return std::nullopt;
    }

    Fault Svg(QIODevice& device) {
        QSvgGenerator svg;
        svg.setOutputDevice(&device);
        svg.setSize(QSize(job_.size.width, job_.size.height));
        svg.setViewBox(QRect(0, 0, job_.size.width, job_.size.height));
        svg.setTitle(Text(job_.description));
        svg.setDescription(Text("Drawn by " + Software()));
        // Viewers take 96 units to the inch, so at that resolution the size the generator writes
        // in millimetres shows as the picture's pixels (the Qt assumption "SVG size" in
        // tests/support/qt_assumptions.h).
        svg.setResolution(96);
        return Paint(svg);
    }

    // Drawn into memory first, so that its date can be set before it reaches the file.
    Fault Pdf(QIODevice& device) {
        std::optional<std::int64_t> epoch;
        std::string why;
        if (!SourceDateEpoch(epoch, why)) return why;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter pdf(&buffer);
            pdf.setTitle(Text(job_.description));
            pdf.setCreator(Text(Software()));
            // One pixel of the picture to one point of a page of exactly its size.
            pdf.setResolution(72);
            pdf.setPageSize(QPageSize(QSizeF(job_.size.width, job_.size.height), QPageSize::Point));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            if (const Fault fault = Paint(pdf)) return fault;
        }
        if (epoch && !SetPdfCreationDate(bytes, *epoch)) {
            return "cannot set its date from SOURCE_DATE_EPOCH";
        }
        // A failed write is the device's to tell.
        if (device.write(bytes) != bytes.size()) return device.errorString().toStdString();
        return std::nullopt;
    }

    const PictureJob& job_;
    render::Progress& progress_;
    double passMs_ = 0;
    Stopwatch sincePass_;
};

// The trace's scene on canvas; the milliseconds it took.
double TraceScene(render::Canvas& canvas, render::qt::PictureSize size) {
    render::NoProgress progress;
    return StageTimes::Time([&] { render::DrawScene(canvas, progress, size.height, size.width); });
}

Result<OutputTimes> DrawPictureInto(const PictureJob& job, render::Progress& progress,
                                    std::ostream& out) {
    PictureDrawing drawing(job, progress);
    if (IsStandardOutput(job.file)) {
        OutputDevice device(out);
        if (const Fault fault = drawing.Into(device)) return CannotWrite(job.file, *fault);
        return OutputTimes{drawing.PassMs(), std::nullopt};
    }
    files::OutputFile output;
    files::WriteError error;
    // The file is opened before the pass, so that a folder that is missing costs no drawing.
    if (!output.Open(job.file, error)) return CannotWrite(job.file, error.reason);
    OutputDevice device(output);
    // Without a commit the temporary is removed and the target left as it was.
    if (const Fault fault = drawing.Into(device)) return CannotWrite(job.file, *fault);
    if (!output.Commit(error)) return CannotWrite(job.file, error.reason);
    return OutputTimes{drawing.PassMs(), drawing.MsSincePass()};
}

Result<OutputTimes> DrawTraceInto(const std::filesystem::path& file, render::qt::PictureSize size,
                                  std::ostream& out) {
    if (IsStandardOutput(file)) {
        render::TraceCanvas canvas(out);
        const double passMs = TraceScene(canvas, size);
        if (!out.flush()) return CannotWrite(file, WriteFailure(out));
        return OutputTimes{passMs, std::nullopt};
    }
    // Drawn into memory first, so that a pass that raises leaves no file.
    std::ostringstream text;
    render::TraceCanvas canvas(text);
    const double passMs = TraceScene(canvas, size);
    const Stopwatch sincePass;
    files::WriteError error;
    if (!files::WriteWhole(file, text.str(), error)) return CannotWrite(file, error.reason);
    return OutputTimes{passMs, sincePass.Milliseconds()};
}

}  // namespace

std::int32_t PictureSteps(FileFormat format) {
    const std::int32_t facets = render::FacetTotalFor(terrain::Plys);
    return IsBitmap(format) ? 2 * facets : facets;
}

std::int64_t BmpFileSize(render::qt::PictureSize size) {
    const std::int64_t row = (3 * std::int64_t{size.width} + 3) / 4 * 4;
    return 54 + row * size.height;
}

GuiSession::GuiSession(FileFormat format) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (QCoreApplication::instance() || (IsBitmap(format) && OnPlainOffscreen(platform))) return;
    // The platform option is left off when the environment chooses one.
    GuiArgc = platform != nullptr ? 1 : 3;
    // Qt removes the options it takes from the argument list in place, so a later session in the
    // same process starts from the whole list again.
    GuiArgv[0] = GuiName;
    GuiArgv[1] = PlatformOption;
    GuiArgv[2] = Offscreen;
    // Start-up notes about the session (a missing XDG_RUNTIME_DIR, say) mean nothing to a
    // command-line user and would only clutter standard error.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app_ = std::make_unique<QGuiApplication>(GuiArgc, GuiArgv);
    qInstallMessageHandler(previous);
}

GuiSession::~GuiSession() = default;

Result<OutputTimes> WritePicture(const PictureJob& job, render::Progress& progress,
                                 std::ostream& out) {
    return UnlessMemoryRunsOut([&] { return DrawPictureInto(job, progress, out); },
                               [&] { return CannotWrite(job.file, NoMemoryFor(job.size)); });
}

Result<OutputTimes> WriteTrace(const std::filesystem::path& file, render::qt::PictureSize size,
                               std::ostream& out) {
    return UnlessMemoryRunsOut(
        [&] { return DrawTraceInto(file, size, out); },
        [&] { return CannotWrite(file, "not enough memory for the trace"); });
}

}  // namespace cli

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

#include "cli/description.h"
#include "cli/output_device.h"
#include "cli/pdf_date.h"
#include "cli/stage_times.h"
#include "cli/standard_output.h"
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

// Where a picture's or a trace's bytes go: standard output for the name "-", else the file,
// whose failures name it.
bool IsStandardOutput(const std::filesystem::path& file) { return file == "-"; }

CliFailure CannotWrite(const std::filesystem::path& file, const std::string& why) {
    if (IsStandardOutput(file)) return {"cannot write standard output: " + why, ExitIoError};
    return {"cannot write " + file.string() + ": " + why, ExitIoError};
}

// The picture's pass on canvas, timed from the end of the clear; sincePass restarts where it
// ends.
void DrawTimed(render::Canvas& canvas, render::qt::PictureSize size, render::Progress& progress,
               OutputTimes& took, Stopwatch& sincePass) {
    Stopwatch pass;
    render::qt::DrawPicture(canvas, progress, size, size, [&pass] { pass.Restart(); });
    took.passMs = pass.Milliseconds();
    sincePass.Restart();
}

// The picture on a vector device of its size (an SVG generator, a PDF writer), through QPainter.
bool Paint(QPaintDevice& device, render::qt::PictureSize size, render::Progress& progress,
           OutputTimes& took, Stopwatch& sincePass, std::string& why) {
    QPainter painter;
    if (!painter.begin(&device)) {
        why = "cannot draw on the picture";
        return false;
    }
    const auto grays = render::qt::GrayPalette();
    render::qt::PainterCanvas canvas(painter, grays);
    DrawTimed(canvas, size, progress, took, sincePass);
    if (!painter.end()) {
        why = "cannot finish the drawing";
        return false;
    }
    return true;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

bool IsBitmap(FileFormat format) { return format == FileFormat::Bmp || format == FileFormat::Png; }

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

bool WriteBitmap(QIODevice& device, FileFormat format, const std::string& description,
                 render::qt::PictureSize size, render::Progress& progress, OutputTimes& took,
                 Stopwatch& sincePass, std::string& why) {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    if (image.isNull()) {
        why = "not enough memory for a picture of " + std::to_string(size.width) + "x" +
              std::to_string(size.height) + " pixels";
        return false;
    }
    {
        const auto grays = render::qt::GrayPalette();
        render::qt::ImageCanvas canvas(image, grays);
        DrawTimed(canvas, size, progress, took, sincePass);
    }
    EncodingProgress encoding(progress, size.height);
    if (format == FileFormat::Png) {
        const exporter::PngText texts[] = {{"Software", Software()}, {"Description", description}};
        const exporter::PngOutput output{
            [&device](std::string_view bytes) {
                const auto length = static_cast<qint64>(bytes.size());
                return device.write(bytes.data(), length) == length;
            },
            [&encoding](std::int32_t rows) { encoding.RowsDone(rows); }};
        const exporter::RgbPixels pixels{reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                         image.width(), image.height(), image.bytesPerLine() / 4};
        return exporter::WritePicturePng(pixels, texts, output, why);
    }
    // Qt writes a BMP at once, without rows to tell.
    if (!image.save(&device, "BMP")) {
        why = "cannot encode the picture";
        return false;
    }
    encoding.RowsDone(size.height);
    return true;
}

bool WriteSvg(QIODevice& device, const std::string& description, render::qt::PictureSize size,
              render::Progress& progress, OutputTimes& took, Stopwatch& sincePass,
              std::string& why) {
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(QSize(size.width, size.height));
    svg.setViewBox(QRect(0, 0, size.width, size.height));
    svg.setTitle(Text(description));
    svg.setDescription(Text("Drawn by " + Software()));
    // Viewers take 96 units to the inch, so at that resolution the size the generator writes in
    // millimetres shows as the picture's pixels (the Qt assumption "SVG size" in
    // tests/support/qt_assumptions.h).
    svg.setResolution(96);
    return Paint(svg, size, progress, took, sincePass, why);
}

// Drawn into memory first, so that its date can be set before it reaches the file.
bool WritePdf(QIODevice& device, const std::string& description, render::qt::PictureSize size,
              render::Progress& progress, OutputTimes& took, Stopwatch& sincePass,
              std::string& why) {
    std::optional<std::int64_t> epoch;
    if (!SourceDateEpoch(epoch, why)) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(Text(description));
        pdf.setCreator(Text(Software()));
        // One pixel of the picture to one point of a page of exactly its size.
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(size.width, size.height), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (!Paint(pdf, size, progress, took, sincePass, why)) return false;
    }
    if (epoch && !SetPdfCreationDate(bytes, *epoch)) {
        why = "cannot set its date from SOURCE_DATE_EPOCH";
        return false;
    }
    // A failed write is the device's to tell.
    return device.write(bytes) == bytes.size();
}

bool Draw(QIODevice& device, FileFormat format, const std::string& description,
          render::qt::PictureSize size, render::Progress& progress, OutputTimes& took,
          Stopwatch& sincePass, std::string& why) {
    switch (format) {
    case FileFormat::Svg:
        return WriteSvg(device, description, size, progress, took, sincePass, why);
    case FileFormat::Pdf:
        return WritePdf(device, description, size, progress, took, sincePass, why);
    default:
        return WriteBitmap(device, format, description, size, progress, took, sincePass, why);
    }
}

// Draws into the device, then reports what went wrong, a failed write before the writer's own
// complaint, which only follows from it.
bool DrawInto(OutputDevice& device, FileFormat format, const std::string& description,
              render::qt::PictureSize size, render::Progress& progress, OutputTimes& took,
              Stopwatch& sincePass, std::string& why) {
    const bool drawn = Draw(device, format, description, size, progress, took, sincePass, why);
    if (!device.failure().empty()) why = device.failure();
    return drawn && device.failure().empty();
}

// The trace to a file: drawn into memory first, so that a pass that raises leaves no file.
bool WriteTraceFile(const std::filesystem::path& file, render::qt::PictureSize size,
                    OutputTimes& took, std::string& why) {
    render::NoProgress progress;
    std::ostringstream text;
    render::TraceCanvas canvas(text);
    took.passMs =
        StageTimes::Time([&] { render::DrawScene(canvas, progress, size.height, size.width); });
    const Stopwatch sincePass;
    files::WriteError error;
    if (!files::WriteWhole(file, text.str(), error)) {
        why = error.reason;
        return false;
    }
    took.writeMs = sincePass.Milliseconds();
    return true;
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

GuiSession::GuiSession() {
    if (QCoreApplication::instance()) return;
    // The platform option is left off when the environment chooses one.
    const bool chosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    GuiArgc = chosen ? 1 : 3;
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

bool WritePicture(const std::filesystem::path& file, FileFormat format,
                  const std::string& description, render::qt::PictureSize size,
                  render::Progress& progress, std::ostream& out, OutputTimes& took,
                  CliFailure& failure) {
    Stopwatch sincePass;
    std::string why;
    if (IsStandardOutput(file)) {
        OutputDevice device(out);
        if (!DrawInto(device, format, description, size, progress, took, sincePass, why)) {
            failure = CannotWrite(file, why);
            return false;
        }
        return true;
    }
    files::OutputFile output;
    files::WriteError error;
    // The file is opened before the pass, so that a folder that is missing costs no drawing.
    if (!output.Open(file, error)) {
        failure = CannotWrite(file, error.reason);
        return false;
    }
    OutputDevice device(output);
    // Without a commit the temporary is removed and the target left as it was.
    if (!DrawInto(device, format, description, size, progress, took, sincePass, why)) {
        failure = CannotWrite(file, why);
        return false;
    }
    if (!output.Commit(error)) {
        failure = CannotWrite(file, error.reason);
        return false;
    }
    took.writeMs = sincePass.Milliseconds();
    return true;
}

bool WriteTrace(const std::filesystem::path& file, std::ostream& out, render::qt::PictureSize size,
                OutputTimes& took, CliFailure& failure) {
    std::string why;
    if (IsStandardOutput(file)) {
        render::NoProgress progress;
        render::TraceCanvas canvas(out);
        took.passMs =
            StageTimes::Time([&] { render::DrawScene(canvas, progress, size.height, size.width); });
        if (out.flush()) return true;
        why = WriteFailure(out);
    } else if (WriteTraceFile(file, size, took, why)) {
        return true;
    }
    failure = CannotWrite(file, why);
    return false;
}

}  // namespace cli

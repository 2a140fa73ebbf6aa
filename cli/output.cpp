#include "cli/output.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "cli/description.h"
#include "cli/pdf_date.h"
#include "cli/stage_times.h"
#include "render/pass.h"
#include "render/qt/painter_canvas.h"
#include "render/qt/picture.h"
#include "render/trace_canvas.h"

namespace cli {
namespace {

// The application keeps pointers to its arguments for its whole life.
int GuiArgc = 1;
char GuiName[] = "varnello-cli";
char PlatformOption[] = "-platform";
char Offscreen[] = "offscreen";
char* GuiArgv[] = {GuiName, PlatformOption, Offscreen, nullptr};

QString FileName(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

std::string Reason(const QSaveFile& file) { return file.errorString().toStdString(); }

// Opens the temporary that stands in for file until Commit.
bool Open(QSaveFile& saved, std::string& why) {
    if (saved.open(QIODevice::WriteOnly)) return true;
    why = Reason(saved);
    return false;
}

bool Commit(QSaveFile& saved, std::string& why) {
    if (saved.commit()) return true;
    why = Reason(saved);
    return false;
}

// The picture on any paint device of its size. The pass is timed from the end of the clear, and
// sincePass restarted where it ends.
bool Paint(QPaintDevice& device, render::PictureSize size, render::Progress& progress,
           OutputTimes& took, Stopwatch& sincePass, std::string& why) {
    QPainter painter;
    if (!painter.begin(&device)) {
        why = "cannot draw on the picture";
        return false;
    }
    // On an image the clip is the image and keeps Qt's outlines on their direct path; on SVG
    // and PDF it would only add clip paths.
    if (const auto* image = dynamic_cast<const QImage*>(&device)) {
        painter.setClipRect(image->rect());
    }
    const auto grays = render::GrayPalette();
    render::PainterCanvas canvas(painter, grays);
    Stopwatch pass;
    render::DrawPicture(canvas, progress, size, size, [&pass] { pass.Restart(); });
    took.passMs = pass.Milliseconds();
    sincePass.Restart();
    if (!painter.end()) {
        why = "cannot finish the drawing";
        return false;
    }
    return true;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

bool WriteBitmap(QSaveFile& saved, PictureFormat format, const std::string& description,
                 render::PictureSize size, render::Progress& progress, OutputTimes& took,
                 Stopwatch& sincePass, std::string& why) {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    if (image.isNull()) {
        why = "not enough memory for a picture of " + std::to_string(size.width) + "x" +
              std::to_string(size.height) + " pixels";
        return false;
    }
    if (!Paint(image, size, progress, took, sincePass, why)) return false;
    // PNG keeps these as text chunks; BMP has no place for them.
    image.setText(QStringLiteral("Software"), Text(Software()));
    image.setText(QStringLiteral("Description"), Text(description));
    if (!image.save(&saved, format == PictureFormat::Png ? "PNG" : "BMP")) {
        why = saved.error() != QFileDevice::NoError ? Reason(saved) : "cannot encode the picture";
        return false;
    }
    return true;
}

bool WriteSvg(QSaveFile& saved, const std::string& description, render::PictureSize size,
              render::Progress& progress, OutputTimes& took, Stopwatch& sincePass,
              std::string& why) {
    QSvgGenerator svg;
    svg.setOutputDevice(&saved);
    svg.setSize(QSize(size.width, size.height));
    svg.setViewBox(QRect(0, 0, size.width, size.height));
    svg.setTitle(Text(description));
    svg.setDescription(Text("Drawn by " + Software()));
    // Viewers take 96 units to the inch, so at that resolution the size the generator writes in
    // millimetres shows as the picture's pixels.
    svg.setResolution(96);
    return Paint(svg, size, progress, took, sincePass, why);
}

// Drawn into memory first, so that its date can be set before it reaches the file.
bool WritePdf(QSaveFile& saved, const std::string& description, render::PictureSize size,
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
    if (saved.write(bytes) != bytes.size()) {
        why = Reason(saved);
        return false;
    }
    return true;
}

bool Draw(QSaveFile& saved, PictureFormat format, const std::string& description,
          render::PictureSize size, render::Progress& progress, OutputTimes& took,
          Stopwatch& sincePass, std::string& why) {
    switch (format) {
    case PictureFormat::Bmp:
    case PictureFormat::Png:
        return WriteBitmap(saved, format, description, size, progress, took, sincePass, why);
    case PictureFormat::Svg:
        return WriteSvg(saved, description, size, progress, took, sincePass, why);
    case PictureFormat::Pdf:
        return WritePdf(saved, description, size, progress, took, sincePass, why);
    }
    return false;
}

// The trace to a file: drawn into memory first, so that a pass that raises leaves no file.
bool WriteTraceFile(const std::filesystem::path& file, render::PictureSize size, OutputTimes& took,
                    std::string& why) {
    render::NoProgress progress;
    std::ostringstream text;
    render::TraceCanvas canvas(text);
    took.passMs =
        StageTimes::Time([&] { render::DrawScene(canvas, progress, size.height, size.width); });
    const Stopwatch sincePass;
    QSaveFile saved(FileName(file));
    if (!Open(saved, why)) return false;
    const std::string bytes = text.str();
    if (saved.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        why = Reason(saved);
        return false;
    }
    if (!Commit(saved, why)) return false;
    took.writeMs = sincePass.Milliseconds();
    return true;
}

}  // namespace

std::optional<PictureFormat> FormatOf(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".bmp") return PictureFormat::Bmp;
    if (extension == ".png") return PictureFormat::Png;
    if (extension == ".svg") return PictureFormat::Svg;
    if (extension == ".pdf") return PictureFormat::Pdf;
    return std::nullopt;
}

GuiSession::GuiSession() {
    if (QCoreApplication::instance()) return;
    // The platform option is left off when the environment chooses one.
    const bool chosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    GuiArgc = chosen ? 1 : 3;
    // Start-up notes about the session (a missing XDG_RUNTIME_DIR, say) mean nothing to a
    // command-line user and would only clutter standard error.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app_ = std::make_unique<QGuiApplication>(GuiArgc, GuiArgv);
    qInstallMessageHandler(previous);
}

GuiSession::~GuiSession() = default;

bool WritePicture(const std::filesystem::path& file, PictureFormat format,
                  const std::string& description, render::PictureSize size,
                  render::Progress& progress, OutputTimes& took, CliFailure& failure) {
    QSaveFile saved(FileName(file));
    Stopwatch sincePass;
    std::string why;
    // Without a commit the temporary is removed and the target left as it was.
    if (!Open(saved, why) ||
        !Draw(saved, format, description, size, progress, took, sincePass, why) ||
        !Commit(saved, why)) {
        failure = {"cannot write " + file.string() + ": " + why, ExitIoError};
        return false;
    }
    took.writeMs = sincePass.Milliseconds();
    return true;
}

bool WriteTrace(const std::filesystem::path& file, std::ostream& out, render::PictureSize size,
                OutputTimes& took, CliFailure& failure) {
    std::string why;
    if (file == "-") {
        render::NoProgress progress;
        render::TraceCanvas canvas(out);
        took.passMs =
            StageTimes::Time([&] { render::DrawScene(canvas, progress, size.height, size.width); });
        out.flush();
        if (out) return true;
        why = "cannot write to standard output";
    } else if (WriteTraceFile(file, size, took, why)) {
        return true;
    }
    failure = {"cannot write trace " + file.string() + ": " + why, ExitIoError};
    return false;
}

}  // namespace cli

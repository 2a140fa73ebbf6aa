#include "cli/output.h"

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

#include "render/pass.h"
#include "render/projection.h"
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
bool Open(QSaveFile& saved, std::string& reason) {
    if (saved.open(QIODevice::WriteOnly)) return true;
    reason = Reason(saved);
    return false;
}

bool Commit(QSaveFile& saved, std::string& reason) {
    if (saved.commit()) return true;
    reason = Reason(saved);
    return false;
}

// The clear and the pass on any paint device of the picture's size.
bool Paint(QPaintDevice& device, PictureSize size, render::Progress& progress, StageTimes& times,
           std::string& reason) {
    QPainter painter;
    if (!painter.begin(&device)) {
        reason = "cannot draw on the picture";
        return false;
    }
    const auto grays = render::GrayPalette();
    render::PainterCanvas canvas(painter, grays);
    render::ClearToButtonFace(canvas, {size.width, size.height});
    times.TimePass([&] { render::DrawScene(canvas, progress, size.height, size.width); });
    if (!painter.end()) {
        reason = "cannot finish the drawing";
        return false;
    }
    return true;
}

bool WriteBitmap(QSaveFile& saved, PictureFormat format, PictureSize size,
                 render::Progress& progress, StageTimes& times, std::string& reason) {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    if (image.isNull()) {
        reason = "not enough memory for a picture of " + std::to_string(size.width) + "x" +
                 std::to_string(size.height) + " pixels";
        return false;
    }
    if (!Paint(image, size, progress, times, reason)) return false;
    if (!image.save(&saved, format == PictureFormat::Png ? "PNG" : "BMP")) {
        reason =
            saved.error() != QFileDevice::NoError ? Reason(saved) : "cannot encode the picture";
        return false;
    }
    return true;
}

bool WriteSvg(QSaveFile& saved, PictureSize size, render::Progress& progress, StageTimes& times,
              std::string& reason) {
    QSvgGenerator svg;
    svg.setOutputDevice(&saved);
    svg.setSize(QSize(size.width, size.height));
    svg.setViewBox(QRect(0, 0, size.width, size.height));
    svg.setTitle(QStringLiteral("Varnello landscape"));
    // Viewers take 96 units to the inch, so at that resolution the size the generator writes in
    // millimetres shows as the picture's pixels.
    svg.setResolution(96);
    return Paint(svg, size, progress, times, reason);
}

bool WritePdf(QSaveFile& saved, PictureSize size, render::Progress& progress, StageTimes& times,
              std::string& reason) {
    QPdfWriter pdf(&saved);
    pdf.setCreator(QStringLiteral("varnello-cli"));
    // One pixel of the picture to one point of a page of exactly its size.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(size.width, size.height), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    return Paint(pdf, size, progress, times, reason);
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

bool WritePicture(const std::filesystem::path& file, PictureFormat format, PictureSize size,
                  render::Progress& progress, StageTimes& times, std::string& reason) {
    QSaveFile saved(FileName(file));
    if (!Open(saved, reason)) return false;
    bool drawn = false;
    switch (format) {
    case PictureFormat::Bmp:
    case PictureFormat::Png:
        drawn = WriteBitmap(saved, format, size, progress, times, reason);
        break;
    case PictureFormat::Svg:
        drawn = WriteSvg(saved, size, progress, times, reason);
        break;
    case PictureFormat::Pdf:
        drawn = WritePdf(saved, size, progress, times, reason);
        break;
    }
    // Without a commit the temporary is removed and the target left as it was.
    if (!drawn || !Commit(saved, reason)) return false;
    times.AddWriteSincePass();
    return true;
}

bool WriteTrace(const std::filesystem::path& file, std::ostream& out, PictureSize size,
                StageTimes& times, std::string& reason) {
    render::NoProgress progress;
    if (file == "-") {
        render::TraceCanvas canvas(out);
        times.TimePass([&] { render::DrawScene(canvas, progress, size.height, size.width); });
        out.flush();
        if (out) return true;
        reason = "cannot write to standard output";
        return false;
    }
    std::ostringstream text;
    render::TraceCanvas canvas(text);
    times.TimePass([&] { render::DrawScene(canvas, progress, size.height, size.width); });
    QSaveFile saved(FileName(file));
    if (!Open(saved, reason)) return false;
    const std::string bytes = text.str();
    if (saved.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        reason = Reason(saved);
        return false;
    }
    if (!Commit(saved, reason)) return false;
    times.AddWriteSincePass();
    return true;
}

}  // namespace cli

#pragma once
// The pictures and traces varnello-cli writes. Each draws one pass of the landscape in memory
// with the mode and colour set in force into its file, written through files::OutputFile (a
// failure leaves no partial file and any earlier file intact), or for a name of standard output
// ("-", /dev/stdout, ...: cli/target_kind.h) into the run's standard output. Memory that runs out
// fails the output like a full disk, saying what it was for.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/failure.h"
#include "cli/formats.h"
#include "render/progress.h"
#include "render/qt/picture.h"

class QGuiApplication;

namespace cli {

// The bytes of the BMP file Qt writes of the picture, and the most it writes: the Qt assumptions
// "BMP layout" and "BMP size limit" in tests/support/qt_assumptions.h.
std::int64_t BmpFileSize(render::qt::PictureSize size);
inline constexpr std::int64_t MaxBmpFileSize = 2147483647;

// The resolution a BMP records when drawn on the offscreen platform, whose screen has 96 dots an
// inch: the Qt assumption "offscreen resolution" in tests/support/qt_assumptions.h.
inline constexpr int OffscreenDotsPerMeter = 3780;

// The steps a picture tells its progress in: the finest facets of its pass and, for a bitmap, as
// many again while it is encoded, which takes about as long.
std::int32_t PictureSteps(FileFormat format);

// How long one output took, in milliseconds: its pass (the scene alone: no clear, no encoding)
// and the writing of its file after the pass, none when it went to standard output.
struct OutputTimes {
    double passMs = 0;
    std::optional<double> writeMs;
};

// Makes sure a QGuiApplication exists while pictures of the format are drawn, when they need one:
// on the offscreen platform unless QT_QPA_PLATFORM names another, so that it never needs a
// display. SVG and PDF always need one, since Qt's generators take its font (an SVG names it). A
// bitmap needs one only for its palette's button face, which on the offscreen platform is known
// without it (render::qt::ButtonFaceColor): so only when QT_QPA_PLATFORM names another platform
// or QT_QPA_PLATFORMTHEME a theme, either of which may bring another palette.
class GuiSession {
public:
    explicit GuiSession(FileFormat format);
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;
    ~GuiSession();

private:
    std::unique_ptr<QGuiApplication> app_;  // only when no application existed before
};

// One picture to write: its file ("-" for standard output), its format, the description it
// carries and its size.
struct PictureJob {
    std::filesystem::path file;
    FileFormat format;
    std::string description;
    render::qt::PictureSize size;
};

// The picture as the window shows it: cleared in the button-face colour (white under the
// printer colours), then the pass, its grays matched to the 64-gray palette. Bitmaps as pixels;
// SVG and PDF as vector drawings of the same operations, one pixel to one unit (a PDF point).
// PNG, SVG and PDF carry the description (cli/description.h) and the program that wrote them; a
// PDF is dated from SOURCE_DATE_EPOCH when that is set. A name of standard output means out. Its
// times, or a failure naming the file and the reason.
Result<OutputTimes> WritePicture(const PictureJob& job, render::Progress& progress,
                                 std::ostream& out);

// The pass's operations, one line each, to the file; a name of standard output means out
// instead.
Result<OutputTimes> WriteTrace(const std::filesystem::path& file, render::qt::PictureSize size,
                               std::ostream& out);

}  // namespace cli

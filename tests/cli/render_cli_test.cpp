// varnello-cli's drawing options, run in-process against landscape files written here. The
// expected traces are worked by hand from a one-ply landscape whose corners lie where generation
// puts them, 100 high, drawn at 640 x 400.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/output.h"
#include "cli/progress_bar.h"
#include "cli/run.h"
#include "render/colors.h"
#include "render/qt/picture.h"
#include "tests/support/environment_guard.h"
#include "tests/support/image_difference.h"
#include "tests/support/landscapes.h"
#include "tests/support/painter_picture.h"
#include "tests/support/qt_assumptions.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = test_support::ReadBytes(file);
    return {bytes.begin(), bytes.end()};
}

// The SVG's width or height in the pixels of a viewer that takes 96 to the inch, from the
// millimetres of its attribute; none when it holds no millimetres.
std::optional<double> SvgPixels(const std::string& svg, const std::string& attribute) {
    const std::string opening = " " + attribute + "=\"";
    const std::size_t from = svg.find(opening);
    if (from == std::string::npos) return std::nullopt;
    const char* begin = svg.data() + from + opening.size();
    const char* end = svg.data() + svg.size();
    double millimetres = 0;
    const auto [after, error] = std::from_chars(begin, end, millimetres);
    if (error != std::errc{} || std::string_view(after, end).substr(0, 3) != "mm\"") {
        return std::nullopt;
    }
    return millimetres * 96 / 25.4;
}

class RenderCliTest : public testing::Test {
protected:
    void SetUp() override {
        // One ply: the records run CornerB, CornerA, CornerC.
        constexpr terrain::TVertex records[] = {
            {4566, 3908, 100}, {2687, 7, 100}, {248, 3585, 100}};
        test_support::WriteBytes(landscape_, test_support::LandscapeBytes(1, records));
    }

    int Run(std::vector<std::string> args) {
        out_.str({});
        err_.str({});
        return cli::RunCli(args, out_, err_);
    }

    std::vector<std::string> Drawing(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--load", landscape_.string(), "--size", "640x400"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    test_support::TerrainStateGuard terrainGuard_;
    test_support::RenderStateGuard renderGuard_;
    test_support::TempDir dir_;
    fs::path landscape_ = dir_ / "corners.vn";
    std::ostringstream out_, err_;
};

TEST_F(RenderCliTest, TracesExactlyTheOperationsOfAPass) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string trace;
    };
    const Case cases[] = {
        {"outlined, all dry: the triangle, then the walls from C and from B down to sea level 0",
         {"--sea-level", "0"},
         "pen 0x0000FF00\npolyline 344,392 523,206 55,221 344,392\n"
         "pen 0x00808080\npolyline 55,221 344,392 344,400 55,228 55,221\n"
         "pen 0x00808080\npolyline 523,206 344,392 344,400 523,212 523,206\n"},
        {"filled in printer colours: black outlines, white fills",
         {"--sea-level", "0", "--mode", "filled", "--printer-colors"},
         "pen 0x00000000\nbrush 0x00FFFFFF\npolygon 344,392 523,206 55,221\n"
         "pen 0x00000000\nbrush 0x00FFFFFF\npolygon 55,221 344,392 344,400 55,228\n"
         "pen 0x00000000\nbrush 0x00FFFFFF\npolygon 523,206 344,392 344,400 523,212\n"},
        {"every corner at sea level: water only, no walls",
         {"--sea-level", "100"},
         "pen 0x00FF0000\npolyline 344,392 523,206 55,221 344,392\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto args = Drawing(c.options);
        args.insert(args.end(), {"--trace", "-"});
        ASSERT_EQ(Run(args), cli::ExitOk) << err_.str();
        EXPECT_EQ(out_.str(), c.trace);
    }
}

TEST_F(RenderCliTest, DrawsAtThePlysAskedRatherThanTheFiles) {
    // Two plys over the one-ply grid: three upright facets drawn (the inverted one, all dry, is
    // skipped in outlined mode) and the two walls, two lines each.
    ASSERT_EQ(Run(Drawing({"--sea-level", "0", "--plys", "2", "--trace", "-"})), cli::ExitOk);
    const std::string trace = out_.str();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 10);
}

TEST_F(RenderCliTest, WritesTheSameTraceToAFile) {
    ASSERT_EQ(Run(Drawing({"--mode", "filled", "--trace", "-"})), cli::ExitOk);
    const std::string expected = out_.str();
    const fs::path file = dir_ / "pass.trace";
    ASSERT_EQ(Run(Drawing({"--mode", "filled", "--trace", file.string()})), cli::ExitOk)
        << err_.str();
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(ReadFile(file), expected);
}

TEST_F(RenderCliTest, WritesPicturesAtTheSizeAsked) {
    const fs::path png = dir_ / "picture.png", bmp = dir_ / "picture.BMP";
    for (const fs::path& file : {png, bmp}) {
        SCOPED_TRACE(file.string());
        ASSERT_EQ(Run(Drawing({"--sea-level", "0", "--mode", "filled", "-o", file.string()})),
                  cli::ExitOk)
            << err_.str();
        const QImage image(QString::fromStdString(file.string()));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(640, 400));
        // The background is the button face; the middle of the triangle is green land.
        EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0xEF, 0xEF, 0xEF))
            << test_support::QtAssumptionTrace(test_support::QtAssumption::OffscreenButtonFace);
        EXPECT_EQ(image.pixel(307, 273), qRgb(0, 128, 0));
    }
    const fs::path svg = dir_ / "picture.svg";
    ASSERT_EQ(Run(Drawing({"-o", svg.string()})), cli::ExitOk) << err_.str();
    const std::string svgText = ReadFile(svg);
    EXPECT_NE(svgText.find("viewBox=\"0 0 640 400\""), std::string::npos);
    // Shown at its size in pixels, to a rounding of the millimetres.
    const std::string svgSize =
        test_support::QtAssumptionTrace(test_support::QtAssumption::SvgSize);
    EXPECT_NEAR(SvgPixels(svgText, "width").value_or(0), 640, 0.01) << svgSize;
    EXPECT_NEAR(SvgPixels(svgText, "height").value_or(0), 400, 0.01) << svgSize;
    const fs::path pdf = dir_ / "picture.pdf";
    ASSERT_EQ(Run(Drawing({"--output", pdf.string()})), cli::ExitOk) << err_.str();
    const std::string pdfBytes = ReadFile(pdf);
    EXPECT_TRUE(pdfBytes.starts_with("%PDF-"));
    EXPECT_NE(pdfBytes.find("/MediaBox [0 0 640.000000 400.000000]"), std::string::npos);
}

// Bitmaps are drawn by a canvas of their own, straight into the image's pixels; every pixel must
// be the one QPainter gives for the same picture, and the file must keep it.
TEST_F(RenderCliTest, BitmapsHaveThePaintersPixels) {
    struct Case {
        const char* file;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        // Each mode, with water and walls, in both bitmap formats.
        {"outlined.png", {"--mode", "outlined"}},
        {"filled.png", {"--mode", "filled"}},
        {"rendered.png", {"--mode", "rendered"}},
        {"rendered.bmp", {"--mode", "rendered"}},
        {"outlined.bmp", {"--mode", "outlined", "--sea-level", "0"}},
        // Black outlines and shaded land on white.
        {"printed.png", {"--mode", "rendered", "--printer-colors"}},
        // Wide and flat: the landscape's facets long and thin.
        {"strip.png", {"--mode", "filled", "--size", "900x60"}},
    };
    const auto grays = render::qt::GrayPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir_ / c.file;
        std::vector<std::string> args = {"--plys",      "7",   "--seed", "12",
                                         "--sea-level", "700", "--size", "500x350"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", file.string()});
        ASSERT_EQ(Run(args), cli::ExitOk) << err_.str();
        // The run leaves its landscape, mode and colours in force.
        const QImage written =
            QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
        const QImage expected = test_support::PainterPicture(written.size(), grays);
        EXPECT_EQ(test_support::FirstDifference(written, expected), "")
            << test_support::QtAssumptionTrace(test_support::ImageCanvasAssumptions);
    }
}

// As on paper: the printer colours draw on white, not on the window's button face. Filled land
// is white inside its black outline; outlined, the paper shows through.
TEST_F(RenderCliTest, PrinterColoursDrawOnWhite) {
    const fs::path png = dir_ / "page.png";
    for (const char* mode : {"filled", "outlined"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Run(Drawing({"--sea-level", "0", "--mode", mode, "--printer-colors", "-o",
                               png.string()})),
                  cli::ExitOk)
            << err_.str();
        const QImage image =
            QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        }
        EXPECT_EQ(colours, (std::set<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}));
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(307, 273), qRgb(255, 255, 255));
    }
}

TEST_F(RenderCliTest, ReportsAnUnwritableFileAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::string option;
        fs::path file;
        const char* reason;
    };
    const Case cases[] = {
        {"picture in a missing folder", "-o", dir_ / "missing" / "p.png",
         "No such file or directory"},
        {"trace in a missing folder", "--trace", dir_ / "missing" / "p.trace",
         "No such file or directory"},
        {"picture over a folder", "-o", dir_ / "folder.png", "is a folder"},
    };
    fs::create_directory(dir_ / "folder.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(Drawing({c.option, c.file.string()})), cli::ExitIoError);
        EXPECT_NE(err_.str().find(c.file.string()), std::string::npos) << err_.str();
        EXPECT_NE(err_.str().find(c.reason), std::string::npos) << err_.str();
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.png"));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder.png"));
    // Only the landscape and the folder remain: no temporary was left.
    auto entries = dir_.Entries();
    std::ranges::sort(entries);
    EXPECT_EQ(entries, (std::vector<std::string>{"corners.vn", "folder.png"}));
}

TEST_F(RenderCliTest, RejectsWrongDrawingOptions) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--mode", "sketched"}, "option --mode: 'sketched' is not outlined, filled or rendered"},
        {{"--size", "0x480"}, "option --size: '0x480' is not a size WxH"},  // a side of 0
        {{"--size", "640x32768"},
         "option --size: '640x32768' is not a size WxH"},               // beyond 16 bits
        {{"--size", "640"}, "option --size: '640' is not a size WxH"},  // one side only
        {{"-o", "picture.jpg"}, "option --output: 'picture.jpg' is not a file name ending in .bmp"},
        {{"--output", "picture"}, "option --output: 'picture' is not a file name ending in .bmp"},
        {{"--trace"}, "option --trace needs a value FILE"},
        {{"--printer-colors=yes"}, "option --printer-colors takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Run(c.args), cli::ExitUsage);
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    }
}

TEST(ProgressBar, RedrawsWhenThePercentageMoves) {
    std::ostringstream out;
    cli::ProgressBar bar(out, "drawing", 64);  // four plys: four steps of 16
    bar.StepProgress(16);
    bar.StepProgress(16);
    bar.Finish();
    EXPECT_EQ(out.str(), "\rdrawing [" + std::string(10, '#') + std::string(30, ' ') + "]  25%" +
                             "\rdrawing [" + std::string(20, '#') + std::string(20, ' ') +
                             "]  50%" + "\n");
    std::ostringstream silent;
    cli::ProgressBar unused(silent, "drawing", 4);
    unused.Finish();
    EXPECT_EQ(silent.str(), "");
    EXPECT_FALSE(cli::IsTerminal(silent));
}

// The steps a picture's progress is told in, in the order told.
class StepLog final : public render::Progress {
public:
    void StepProgress(std::uint16_t count) override { steps.push_back(count); }
    std::int32_t Total() const { return std::accumulate(steps.begin(), steps.end(), 0); }
    std::vector<std::uint16_t> steps;
};

// The command line's bar is sized by PictureSteps, so a picture must tell exactly that many
// steps: fewer leave the bar short of its end, more run it past. A bitmap's encoding comes after
// its pass, in steps of its own.
TEST_F(RenderCliTest, APictureTellsTheStepsItsBarIsSizedFor) {
    struct Case {
        const char* file;
        cli::FileFormat format;
        std::int32_t encodingSteps;  // after the pass's 1024 at 6 plys
        std::ptrdiff_t encodingCalls;
    };
    constexpr Case cases[] = {
        {"p.png", cli::FileFormat::Png, 1024, 200},  // row by row, 5 or 6 steps each
        {"p.bmp", cli::FileFormat::Bmp, 1024, 1},    // at once, when Qt has written it
        {"p.svg", cli::FileFormat::Svg, 0, 0},       // drawn as it is written
        {"p.pdf", cli::FileFormat::Pdf, 0, 0},
    };
    test_support::GenerateSeeded(6, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const cli::GuiSession gui(c.format);
        StepLog log;
        const cli::Result<cli::OutputTimes> written =
            cli::WritePicture({dir_ / c.file, c.format, "d", {300, 200}}, log, out_);
        ASSERT_TRUE(written) << written.failure().reason;
        EXPECT_EQ(log.Total(), cli::PictureSteps(c.format));
        EXPECT_EQ(cli::PictureSteps(c.format), 1024 + c.encodingSteps);
        // The pass tells its steps 16 at a time; whatever follows is the encoding's.
        const auto pass = std::find_if(log.steps.begin(), log.steps.end(),
                                       [](std::uint16_t n) { return n != 16; });
        EXPECT_EQ(std::accumulate(pass, log.steps.end(), 0), c.encodingSteps);
        EXPECT_EQ(log.steps.end() - pass, c.encodingCalls);
    }
}

// A stream that notes, at each write, the platform of Qt's application, or "" while there is none.
class ApplicationLog final : public std::streambuf {
public:
    std::set<std::string> platforms;
    std::string bytes;

private:
    int overflow(int c) override {
        Note();
        if (c != traits_type::eof()) bytes.push_back(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        Note();
        bytes.append(data, static_cast<std::size_t>(size));
        return size;
    }
    void Note() {
        const bool running = QCoreApplication::instance() != nullptr;
        platforms.insert(running ? QGuiApplication::platformName().toStdString() : std::string());
    }
};

// Starting Qt's platform is most of a small batch run, so only the outputs that need it start it.
TEST_F(RenderCliTest, OnlyOutputsThatNeedItMakeAQtApplication) {
    const std::vector<std::string> png = {"-o", "-", "--format", "png"};
    struct Case {
        const char* name;
        std::vector<std::string> outputs;
        const char* platform;     // QT_QPA_PLATFORM, unset when null
        const char* theme;        // QT_QPA_PLATFORMTHEME, unset when null
        const char* application;  // the platform of the application during the writes, "" none
    };
    const Case cases[] = {
        {"a trace", {"--trace", "-"}, nullptr, nullptr, ""},
        {"a PNG", png, nullptr, nullptr, ""},
        {"a BMP on the offscreen platform named",
         {"-o", "-", "--format", "bmp"},
         "offscreen",
         nullptr,
         ""},
        {"a mesh", {"--export", "-", "--format", "stl"}, nullptr, nullptr, ""},
        {"a heightmap", {"--heightmap", "-", "--format", "r16"}, nullptr, nullptr, ""},
        {"the landscape's facts", {"--info"}, nullptr, nullptr, ""},
        // Qt's generators write the application's font.
        {"an SVG", {"-o", "-", "--format", "svg"}, nullptr, nullptr, "offscreen"},
        {"a PDF", {"-o", "-", "--format", "pdf"}, nullptr, nullptr, "offscreen"},
        // Another platform, or a theme, may give the palette another button face.
        {"a PNG on another platform", png, "minimal", nullptr, "minimal"},
        {"a PNG under a theme asked for", png, "offscreen", "generic", "offscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::EnvironmentGuard platform("QT_QPA_PLATFORM", c.platform);
        const test_support::EnvironmentGuard theme("QT_QPA_PLATFORMTHEME", c.theme);
        ApplicationLog log;
        std::ostream out(&log);
        std::ostringstream err;
        ASSERT_EQ(cli::RunCli(Drawing(c.outputs), out, err), cli::ExitOk) << err.str();
        EXPECT_FALSE(log.bytes.empty());
        EXPECT_EQ(log.platforms, std::set<std::string>{c.application});
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

// A bitmap drawn without an application must be the one drawn under an application on the
// offscreen platform, byte for byte: its background and, in a BMP, the resolution Qt's writer
// records.
TEST_F(RenderCliTest, BitmapsAreTheSameWithAnApplicationOrWithout) {
    const test_support::EnvironmentGuard platform("QT_QPA_PLATFORM", "offscreen");
    for (const char* format : {"png", "bmp"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> args =
            Drawing({"--mode", "rendered", "--sea-level", "50", "-o", "-", "--format", format});
        ASSERT_EQ(Run(args), cli::ExitOk) << err_.str();
        const std::string without = out_.str();
        const cli::GuiSession gui(cli::FileFormat::Svg);
        ASSERT_EQ(Run(args), cli::ExitOk) << err_.str();
        EXPECT_TRUE(out_.str() == without)
            << test_support::QtAssumptionTrace({test_support::QtAssumption::OffscreenButtonFace,
                                                test_support::QtAssumption::OffscreenResolution});
    }
}

}  // namespace

// Without QT_QPA_PLATFORM the session asks for the offscreen platform itself, and a second
// session in the same process must ask for it again. There the button face and the resolution
// of an image are those that bitmaps drawn without an application take.
TEST(GuiSession, EachSessionOfAProcessStartsOnTheOffscreenPlatform) {
    const test_support::EnvironmentGuard platform("QT_QPA_PLATFORM", nullptr);
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(testing::Message() << "session " << session);
        const cli::GuiSession gui(cli::FileFormat::Svg);
        ASSERT_NE(QGuiApplication::instance(), nullptr);
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        EXPECT_EQ(render::qt::ButtonFaceColor(), render::qt::OffscreenButtonFace)
            << test_support::QtAssumptionTrace(test_support::QtAssumption::OffscreenButtonFace);
        const QImage image(1, 1, QImage::Format_RGB32);
        EXPECT_EQ(image.dotsPerMeterX(), cli::OffscreenDotsPerMeter)
            << test_support::QtAssumptionTrace(test_support::QtAssumption::OffscreenResolution);
        EXPECT_EQ(image.dotsPerMeterY(), cli::OffscreenDotsPerMeter)
            << test_support::QtAssumptionTrace(test_support::QtAssumption::OffscreenResolution);
    }
}

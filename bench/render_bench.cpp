// Whole passes (DrawSurface and DrawWalls, as DrawScene runs them) in each mode: on a canvas that
// keeps nothing, at every depth, which is the cost of our own code alone; at depths 5 to 8 on the
// trace canvas into memory and on the painter canvas into images of three sizes; at 8 plys on the
// image canvas, as the window and the command line draw, at five sizes. Beside each image pass
// runs the replay of that pass's own operations, recorded once and played straight into QPainter
// with ready-made pens, brushes and points: the cost of Qt's drawing alone. The ratio pass /
// replay is the figure that counts. Then the PNG writing beside the pass, and the ways of drawing
// through Qt that the painter canvas could take.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <ctime>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/counting_allocator.h"
#include "export/png.h"
#include "render/colors.h"
#include "render/pass.h"
#include "render/progress.h"
#include "render/qt/image_canvas.h"
#include "render/qt/painter_canvas.h"
#include "render/qt/picture.h"
#include "render/settings.h"
#include "render/trace_canvas.h"
#include "tests/support/landscapes.h"
#include "tests/support/painter_replay.h"
#include "tests/support/recording_canvas.h"

namespace {

using render::qt::PictureSize;

// A small window, a full-HD screen, and an A4 page at 600 dpi.
constexpr std::array<PictureSize, 3> PictureSizes{{{640, 480}, {1920, 1080}, {4961, 7016}}};

// The format of the window's picture and of the command line's images.
constexpr QImage::Format PictureFormat = QImage::Format_RGB32;

// A trace's characters go into a buffer allocated once, so that a pass costs no allocations for
// its text; a pass that would overflow it fails the stream instead.
class MemoryBuffer final : public std::streambuf {
public:
    explicit MemoryBuffer(std::size_t capacity) : data_(capacity) { Rewind(); }
    void Rewind() { setp(data_.data(), data_.data() + data_.size()); }

private:
    std::vector<char> data_;
};

// The benchmark's landscape (seed 1) at the depth of the first argument, drawn in the mode of
// the second with the screen colours.
void PrepareScene(benchmark::State& state) {
    test_support::GenerateSeeded(static_cast<std::uint8_t>(state.range(0)), 1);
    render::DrawMode = static_cast<std::uint8_t>(state.range(1));
    render::UseScreenColors();
}

PictureSize SizeOf(const benchmark::State& state) {
    return PictureSizes[static_cast<std::size_t>(state.range(2))];
}

// Takes every operation and keeps none, so only the pass itself is measured.
class NullCanvas final : public render::Canvas {
public:
    void SetPenColor(render::TColor) override {}
    void SetBrushColor(render::TColor) override {}
    void SetSolidBrush() override {}
    void Polyline(std::span<const render::ScreenPoint> points) override {
        benchmark::DoNotOptimize(points.data());
    }
    void Polygon(std::span<const render::ScreenPoint> points) override {
        benchmark::DoNotOptimize(points.data());
    }
    void FillRect(int, int, int, int) override {}
};

// One whole pass (surface and walls) at each depth, in each display mode.
void BM_DrawScene(benchmark::State& state) {
    PrepareScene(state);
    NullCanvas canvas;
    render::NoProgress progress;
    for (auto _ : state) render::DrawScene(canvas, progress, 480, 640);
}
BENCHMARK(BM_DrawScene)->ArgsProduct({benchmark::CreateDenseRange(1, 8, 1), {0, 1, 2}});

void BM_TracePass(benchmark::State& state) {
    PrepareScene(state);
    render::NoProgress progress;
    MemoryBuffer buffer(std::size_t{64} << 20);
    std::ostream out(&buffer);
    render::TraceCanvas canvas(out);
    const bench::AllocationMeter meter;
    for (auto _ : state) {
        buffer.Rewind();
        render::DrawScene(canvas, progress, 1080, 1920);
    }
    meter.Report(state);
    if (!out) state.SkipWithError("the trace outgrew its buffer");
}
BENCHMARK(BM_TracePass)
    ->ArgNames({"plys", "mode"})
    ->ArgsProduct({{5, 6, 7, 8}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// CPU time of this thread in milliseconds; the machine is shared, and time spent waiting for a
// processor is no cost of ours.
double CpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Runs the steps one after another in each iteration and sums the CPU time of each, so that the
// two sides of a ratio see the same moment of the machine; the times per iteration.
template <std::size_t N>
std::array<double, N> TimeInTurn(benchmark::State& state,
                                 const std::array<std::function<void()>, N>& steps) {
    std::array<double, N> sums{};
    for (auto _ : state) {
        for (std::size_t i = 0; i < N; ++i) {
            const double start = CpuMilliseconds();
            steps[i]();
            sums[i] += CpuMilliseconds() - start;
        }
    }
    for (double& sum : sums) sum /= static_cast<double>(state.iterations());
    return sums;
}

// The operations of one pass at this size, recorded once and made ready to play straight into
// a painter on image, with pens made by makePen.
test_support::PainterReplay RecordReplay(
    QImage& image, PictureSize size,
    test_support::PainterReplay::PenMaker makePen = test_support::PlainPen) {
    render::NoProgress progress;
    test_support::RecordingCanvas recording;
    render::DrawScene(recording, progress, size.height, size.width);
    QPainter colours(&image);
    return test_support::PainterReplay(
        recording, render::qt::PainterCanvas(colours, render::qt::GrayPalette()), makePen);
}

// Each iteration runs a screen pass as the window runs it (a painter on the picture, the canvas
// with the 64 grays) and then the replay of that pass's operations on the same image, so that
// the two halves of the ratio see the same moment of the machine. Counters: pass_ms and
// replay_ms (CPU time per pass), ratio (pass / replay), allocs and replay_allocs (heap
// allocations of one pass and of one replay: those of QPainter and its raster engine).
void BM_PassAndReplay(benchmark::State& state) {
    PrepareScene(state);
    const PictureSize size = SizeOf(state);
    QImage image(size.width, size.height, PictureFormat);
    // Touch every page of the picture now, so that the first pass does not pay for it.
    image.fill(Qt::white);
    const auto grays = render::qt::GrayPalette();
    render::NoProgress progress;
    const test_support::PainterReplay replay = RecordReplay(image, size);

    const auto pass = [&] {
        QPainter painter(&image);
        render::qt::PainterCanvas canvas(painter, grays);
        render::DrawScene(canvas, progress, size.height, size.width);
    };
    const auto play = [&] {
        QPainter painter(&image);
        replay.Play(painter);
    };
    // The image's raster engine grows its buffers during its first passes; the counts are
    // those of the passes after that, as in a window that has drawn before.
    pass();
    play();
    double passMs = 0, replayMs = 0;
    std::uint64_t passAllocations = 0, replayAllocations = 0;
    for (auto _ : state) {
        const double start = CpuMilliseconds();
        const std::uint64_t allocations = bench::AllocationCount();
        pass();
        const std::uint64_t middleAllocations = bench::AllocationCount();
        const double middle = CpuMilliseconds();
        play();
        replayMs += CpuMilliseconds() - middle;
        passMs += middle - start;
        passAllocations += middleAllocations - allocations;
        replayAllocations += bench::AllocationCount() - middleAllocations;
    }
    using benchmark::Counter;
    state.counters["pass_ms"] = Counter(passMs, Counter::kAvgIterations);
    state.counters["replay_ms"] = Counter(replayMs, Counter::kAvgIterations);
    state.counters["ratio"] = passMs / replayMs;
    state.counters["allocs"] =
        Counter(static_cast<double>(passAllocations), Counter::kAvgIterations);
    state.counters["replay_allocs"] =
        Counter(static_cast<double>(replayAllocations), Counter::kAvgIterations);
}
BENCHMARK(BM_PassAndReplay)
    ->ArgNames({"plys", "mode", "size"})
    ->ArgsProduct({{5, 6, 7, 8}, {0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The picture drawn as the window and the command line draw it, through the image canvas, beside
// the replay of the same operations into QPainter twice: as Qt is used plainly, and at its best,
// with a clip rectangle equal to the image that keeps its outlines on their direct path. Every
// mode, 8 plys, from a small window to a 4K screen. Counters: pass_ms, replay_ms and clipped_ms
// (CPU time per pass), and the ratios pass / replay and pass / clipped replay.
constexpr std::array<PictureSize, 5> RasterSizes{
    {{320, 240}, {588, 336}, {1280, 720}, {1920, 1080}, {3840, 2160}}};

// The window's picture as the program first shows it, and a full-HD screen.
constexpr std::int64_t WindowSize = 1, FullHdSize = 3;

// The scene of the first two arguments on a picture of the raster size of the third.
class RasterPicture {
public:
    explicit RasterPicture(benchmark::State& state)
        : size(RasterSizes[static_cast<std::size_t>(state.range(2))]),
          image(size.width, size.height, PictureFormat) {
        PrepareScene(state);
        image.fill(Qt::white);
    }

    // A pass as the window draws it.
    void Pass() {
        render::qt::ImageCanvas canvas(image, grays_);
        render::DrawScene(canvas, progress_, size.height, size.width);
    }

    const PictureSize size;
    QImage image;

private:
    const std::array<QRgb, render::qt::GrayCount> grays_ = render::qt::GrayPalette();
    render::NoProgress progress_;
};

void BM_RasterPass(benchmark::State& state) {
    RasterPicture picture(state);
    QImage& image = picture.image;
    const test_support::PainterReplay replay = RecordReplay(image, picture.size);

    const auto pass = [&] { picture.Pass(); };
    const auto play = [&](bool clipped) {
        QPainter painter(&image);
        if (clipped) painter.setClipRect(image.rect());
        replay.Play(painter);
    };
    pass();
    play(false);
    play(true);
    const auto [passMs, replayMs, clippedMs] =
        TimeInTurn<3>(state, {pass, [&] { play(false); }, [&] { play(true); }});
    state.counters["pass_ms"] = passMs;
    state.counters["replay_ms"] = replayMs;
    state.counters["clipped_ms"] = clippedMs;
    state.counters["ratio"] = passMs / replayMs;
    state.counters["ratio_clipped"] = passMs / clippedMs;
}
BENCHMARK(BM_RasterPass)
    ->ArgNames({"plys", "mode", "size"})
    ->ArgsProduct({{8},
                   {render::OutlinedMode, render::FilledMode, render::RenderedMode},
                   benchmark::CreateDenseRange(0, RasterSizes.size() - 1, 1)})
    ->Unit(benchmark::kMillisecond);

// Writing a picture as PNG beside drawing it, as the command line does both: the pass through
// the image canvas, then the encoding into memory, and for comparison Qt's own PNG writer on the
// same picture. 8 plys, outlined and rendered, at the window's size and a full-HD screen.
// Counters: pass_ms, write_ms and qt_write_ms (CPU time per picture), ratio (write / pass) and
// bytes (of our file).
void BM_PngWrite(benchmark::State& state) {
    RasterPicture picture(state);
    const QImage& image = picture.image;
    std::string file;
    file.reserve(std::size_t{16} << 20);
    const exporter::PngOutput output{[&file](std::string_view bytes) {
        file.append(bytes);
        return true;
    }};
    const exporter::PngText texts[] = {{"Software", "varnello-cli"},
                                       {"Description", "Varnello landscape: plys 8, seed 1"}};
    const exporter::RgbPixels pixels{reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                     image.width(), image.height(), image.bytesPerLine() / 4};
    const auto pass = [&] { picture.Pass(); };
    const auto write = [&] {
        file.clear();
        std::string why;
        if (!exporter::WritePicturePng(pixels, texts, output, why))
            state.SkipWithError(why.c_str());
    };
    QByteArray qtFile;
    const auto qtWrite = [&] {
        qtFile.clear();
        QBuffer buffer(&qtFile);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    };
    pass();
    write();
    const auto [passMs, writeMs, qtMs] = TimeInTurn<3>(state, {pass, write, qtWrite});
    state.counters["pass_ms"] = passMs;
    state.counters["write_ms"] = writeMs;
    state.counters["qt_write_ms"] = qtMs;
    state.counters["ratio"] = writeMs / passMs;
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PngWrite)
    ->ArgNames({"plys", "mode", "size"})
    ->ArgsProduct({{8}, {render::OutlinedMode, render::RenderedMode}, {WindowSize, FullHdSize}})
    ->Unit(benchmark::kMillisecond);

// The ways of drawing the same pixels through Qt that the picture's canvas could take:
// the pen (cosmetic one pixel, as the canvas draws; zero width; one pixel that scales), the
// composition mode, and the image format. Each replays an 8-ply pass at 1920x1080 in the mode
// of the second argument; tests/bench_guard checks that the canvas's choice keeps every pixel.
struct QtVariant {
    const char* name;
    test_support::PainterReplay::PenMaker pen;
    QPainter::CompositionMode composition;
    QImage::Format format;
};

QPen ZeroWidthPen(const QColor& color) { return QPen(color, 0); }
QPen ScalingPen(const QColor& color) { return QPen(color, 1); }

const std::array<QtVariant, 7> QtVariants{{
    {"cosmetic pen, source over, RGB32", test_support::PlainPen,
     QPainter::CompositionMode_SourceOver, QImage::Format_RGB32},
    {"zero-width pen", ZeroWidthPen, QPainter::CompositionMode_SourceOver, QImage::Format_RGB32},
    {"one-pixel scaling pen", ScalingPen, QPainter::CompositionMode_SourceOver,
     QImage::Format_RGB32},
    {"composition source", test_support::PlainPen, QPainter::CompositionMode_Source,
     QImage::Format_RGB32},
    {"ARGB32 premultiplied", test_support::PlainPen, QPainter::CompositionMode_SourceOver,
     QImage::Format_ARGB32_Premultiplied},
    {"RGB888", test_support::PlainPen, QPainter::CompositionMode_SourceOver, QImage::Format_RGB888},
    {"RGBX8888", test_support::PlainPen, QPainter::CompositionMode_SourceOver,
     QImage::Format_RGBX8888},
}};

void BM_QtVariant(benchmark::State& state) {
    const QtVariant& variant = QtVariants[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(variant.name);
    test_support::GenerateSeeded(8, 1);
    render::DrawMode = static_cast<std::uint8_t>(state.range(1));
    render::UseScreenColors();
    const PictureSize size = PictureSizes[1];
    QImage image(size.width, size.height, variant.format);
    image.fill(Qt::white);
    const test_support::PainterReplay replay = RecordReplay(image, size, variant.pen);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setCompositionMode(variant.composition);
        replay.Play(painter);
    }
}
BENCHMARK(BM_QtVariant)
    ->ArgNames({"variant", "mode"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, QtVariants.size() - 1, 1), {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Qt's fonts and colours need an application object; images need no window system.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

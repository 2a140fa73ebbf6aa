// Whole passes (DrawSurface and DrawWalls, as DrawScene runs them) in each mode: on a canvas that
// keeps nothing, at every depth, which is the cost of our own code alone; at depths 5 to 8 on the
// trace canvas into memory, and on the picture's canvas
// into images of three sizes. Beside each image pass runs the replay of that pass's own
// operations, recorded once and played straight into QPainter with ready-made pens, brushes and
// points: the cost of Qt's drawing alone. The ratio pass / replay is the figure that counts.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <ctime>
#include <ostream>
#include <streambuf>
#include <vector>

#include "bench/counting_allocator.h"
#include "render/colors.h"
#include "render/pass.h"
#include "render/progress.h"
#include "render/projection.h"
#include "render/qt/painter_canvas.h"
#include "render/qt/picture.h"
#include "render/qt/raster_canvas.h"
#include "render/settings.h"
#include "render/trace_canvas.h"
#include "tests/support/landscapes.h"
#include "tests/support/painter_replay.h"
#include "tests/support/recording_canvas.h"

namespace {

struct PictureSize {
    std::int16_t width;
    std::int16_t height;
};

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
        recording, render::PainterCanvas(colours, render::GrayPalette()), makePen);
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
    const auto grays = render::GrayPalette();
    render::NoProgress progress;
    const test_support::PainterReplay replay = RecordReplay(image, size);

    const auto pass = [&] {
        QPainter painter(&image);
        render::PainterCanvas canvas(painter, grays);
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

// The picture drawn as the window draws it, through the raster canvas, beside the replay of the
// same operations into QPainter twice: as Qt is used plainly, and at its best, with a clip
// rectangle equal to the image that keeps its outlines on their direct path. The window's size
// and a full-HD screen, outlined and rendered, 8 plys; the canvas's outline store either new for
// every pass (a first picture: store 0) or kept from the pass before (a redraw of the same
// shapes: store 1). Counters: pass_ms, replay_ms and clipped_ms (CPU time per pass), and the
// ratios pass / replay and pass / clipped replay.
constexpr std::array<PictureSize, 2> RasterSizes{{{588, 336}, {1920, 1080}}};

void BM_RasterPass(benchmark::State& state) {
    PrepareScene(state);
    const PictureSize size = RasterSizes[static_cast<std::size_t>(state.range(2))];
    QImage image(size.width, size.height, PictureFormat);
    image.fill(Qt::white);
    const auto grays = render::GrayPalette();
    render::NoProgress progress;
    const test_support::PainterReplay replay = RecordReplay(image, size);

    const bool keepStore = state.range(3) == 1;
    render::OutlineStamps kept;
    const auto pass = [&] {
        render::RasterCanvas canvas(image, grays, keepStore ? &kept : nullptr);
        render::DrawScene(canvas, progress, size.height, size.width);
    };
    const auto play = [&](bool clipped) {
        QPainter painter(&image);
        if (clipped) painter.setClipRect(image.rect());
        replay.Play(painter);
    };
    pass();
    play(false);
    play(true);
    double passMs = 0, replayMs = 0, clippedMs = 0;
    for (auto _ : state) {
        const double start = CpuMilliseconds();
        pass();
        const double afterPass = CpuMilliseconds();
        play(false);
        const double afterReplay = CpuMilliseconds();
        play(true);
        clippedMs += CpuMilliseconds() - afterReplay;
        replayMs += afterReplay - afterPass;
        passMs += afterPass - start;
    }
    using benchmark::Counter;
    state.counters["pass_ms"] = Counter(passMs, Counter::kAvgIterations);
    state.counters["replay_ms"] = Counter(replayMs, Counter::kAvgIterations);
    state.counters["clipped_ms"] = Counter(clippedMs, Counter::kAvgIterations);
    state.counters["ratio"] = passMs / replayMs;
    state.counters["ratio_clipped"] = passMs / clippedMs;
}
BENCHMARK(BM_RasterPass)
    ->ArgNames({"plys", "mode", "size", "store"})
    ->ArgsProduct({{8}, {render::OutlinedMode, render::RenderedMode}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The ways of drawing the same pixels through Qt that were weighed for the picture's canvas:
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

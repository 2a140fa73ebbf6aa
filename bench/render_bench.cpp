#include <benchmark/benchmark.h>

#include "render/colors.h"
#include "render/pass.h"
#include "render/settings.h"
#include "tests/support/landscapes.h"

namespace {

// Takes every operation and keeps none, so only the pass itself is measured.
class NullCanvas final : public render::Canvas {
public:
    void SetPenColor(render::TColor) override {}
    void SetBrushColor(render::TColor) override {}
    void SetSolidBrush() override {}
    void Polyline(std::span<const render::ScreenPoint> points) override { benchmark::DoNotOptimize(points.data()); }
    void Polygon(std::span<const render::ScreenPoint> points) override { benchmark::DoNotOptimize(points.data()); }
    void FillRect(int, int, int, int) override {}
};

// One whole pass (surface and walls) at each depth, in each display mode.
void BM_DrawScene(benchmark::State& state) {
    test_support::GenerateSeeded(static_cast<std::uint8_t>(state.range(0)), 1);
    render::DrawMode = static_cast<std::uint8_t>(state.range(1));
    render::UseScreenColors();
    NullCanvas canvas;
    render::NoProgress progress;
    for (auto _ : state) render::DrawScene(canvas, progress, 480, 640);
}
BENCHMARK(BM_DrawScene)->ArgsProduct({benchmark::CreateDenseRange(1, 8, 1), {0, 1, 2}});

}  // namespace

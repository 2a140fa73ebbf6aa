// Feeds arbitrary bytes to the landscape file reader, as a file from anywhere would reach it, and
// draws whatever loads: one pass in each display mode on the trace canvas, into memory. Any input
// must either be refused with a reason or be drawn, and nothing may read or write outside the
// grid, overflow or divide by zero on the way; the sanitizers of this build turn each such fault
// into a crash.
//
// The bytes after the landscape, which the reader ignores, choose the pass: the sea level as a
// 16-bit little-endian value, then the traversal depth, then the picture's width and height as
// 16-bit little-endian values. Each is taken into the range the program lets a user set; what is
// missing keeps the default (sea level 100, the file's own depth, 640 by 480).

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>

#include "fuzz/settings_reader.h"
#include "render/pass.h"
#include "render/progress.h"
#include "render/settings.h"
#include "render/trace_canvas.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/settings.h"

namespace {

constexpr std::uint16_t SeaLevelRange = 5001;  // the slider's 0..5000
constexpr std::uint16_t SizeRange = 32767;     // a picture side of 1..32767 pixels

struct PassSettings {
    std::uint16_t seaLevel = 100;
    std::uint8_t plys;
    std::int16_t width = 640;
    std::int16_t height = 480;
};

PassSettings SettingsAfter(std::span<const std::uint8_t> rest, std::uint8_t depth) {
    PassSettings settings{.plys = depth};
    fuzz::SettingsReader reader(rest);
    if (reader.Has(2)) {
        settings.seaLevel = static_cast<std::uint16_t>(reader.Word() % SeaLevelRange);
    }
    if (reader.Has(1)) {
        settings.plys = static_cast<std::uint8_t>(reader.Byte() % terrain::MaxPlys + 1);
    }
    if (reader.Has(2)) settings.width = static_cast<std::int16_t>(reader.Word() % SizeRange + 1);
    if (reader.Has(2)) settings.height = static_cast<std::int16_t>(reader.Word() % SizeRange + 1);
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (!terrain::DecodeLandscape(bytes)) return 0;

    const PassSettings settings =
        SettingsAfter(bytes.subspan(terrain::LandscapeFileSize(terrain::Plys)), terrain::Plys);
    terrain::SeaLevel = settings.seaLevel;
    terrain::Plys = settings.plys;
    std::ostringstream trace;
    render::TraceCanvas canvas(trace);
    render::NoProgress progress;
    for (const std::uint8_t mode :
         {render::OutlinedMode, render::FilledMode, render::RenderedMode}) {
        render::DrawMode = mode;
        trace.str({});
        render::DrawScene(canvas, progress, settings.height, settings.width);
    }
    return 0;
}

#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <sstream>

#include "cli/output.h"
#include "render/settings.h"

namespace cli {
namespace {

// Applies an option's value; returns an empty text or what the option accepts.
using Apply = std::function<std::string(CliOptions&, std::string_view value)>;

struct OptionRow {
    std::string_view name;       // long form, with its dashes
    std::string_view shortName;  // short form or empty
    std::string_view valueName;  // empty for a flag
    std::string_view help;
    Apply apply;
};

template <typename Int>
bool ParseInteger(std::string_view text, std::uint64_t low, std::uint64_t high, Int& out) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty() || value < low || value > high) {
        return false;
    }
    out = static_cast<Int>(value);
    return true;
}

// True when the file name ends in one of the extensions, in any letter case, after a name.
bool HasExtension(std::string_view file, std::initializer_list<std::string_view> extensions) {
    if (std::filesystem::path(file).stem().empty()) return false;
    const std::string extension = LowerExtension(file);
    return std::ranges::find(extensions, extension) != extensions.end();
}

// "WxH" with each side 1..32767.
bool ParseSize(std::string_view text, std::int16_t& width, std::int16_t& height) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInteger(text.substr(0, x), 1, 32767, width) &&
           ParseInteger(text.substr(x + 1), 1, 32767, height);
}

const std::vector<OptionRow>& Table() {
    static const std::vector<OptionRow> rows = {
        {"--plys", "", "N",
         "depth of the landscape, 1 to 8 (default 7); with --load, the depth drawn",
         [](CliOptions& o, std::string_view v) -> std::string {
             std::uint8_t plys = 0;
             if (!ParseInteger(v, 1, 8, plys)) return "a whole number from 1 to 8";
             o.plys = plys;
             return {};
         }},
        {"--seed", "", "S", "random seed, 0 to 4294967295 (default: from the clock)",
         [](CliOptions& o, std::string_view v) -> std::string {
             std::uint32_t seed = 0;
             if (!ParseInteger(v, 0, 4294967295u, seed)) {
                 return "a whole number from 0 to 4294967295";
             }
             o.seed = seed;
             return {};
         }},
        {"--sea-level", "", "L", "height of the water surface, 0 to 5000 (default 100)",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (!ParseInteger(v, 0, 5000, o.seaLevel)) return "a whole number from 0 to 5000";
             return {};
         }},
        {"--load", "", "FILE", "load a landscape file instead of generating one",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (v.empty()) return "a file name";
             o.load = std::filesystem::path(v);
             return {};
         }},
        {"--save", "", "FILE", "write the landscape to a landscape file (.vn)",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (v.empty()) return "a file name";
             o.save = std::filesystem::path(v);
             return {};
         }},
        {"--export", "", "FILE",
         "write the landscape as a mesh in world units, Z up: .stl (a closed solid), .obj or .ply",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (!HasExtension(v, {".stl", ".obj", ".ply"})) {
                 return "a file name ending in .stl, .obj or .ply";
             }
             o.exportFile = std::filesystem::path(v);
             return {};
         }},
        {"--heightmap", "", "FILE",
         "write the heights as a 16-bit grayscale .png or .pgm, with a .json that maps them back",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (!HasExtension(v, {".png", ".pgm"})) return "a file name ending in .png or .pgm";
             o.heightmap = std::filesystem::path(v);
             return {};
         }},
        {"--base-depth", "", "N",
         "units from the lowest point of the surface down to the base of the solid, 1 to 30000 "
         "(default 200)",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (!ParseInteger(v, 1, 30000, o.baseDepth)) return "a whole number from 1 to 30000";
             return {};
         }},
        {"--sweep", "", "FROM:TO:STEP",
         "one picture per sea level from FROM to TO, named by -o PATTERN (e.g. flood-%04d.png)",
         [](CliOptions& o, std::string_view v) -> std::string {
             const std::string accepts =
                 "three whole numbers FROM:TO:STEP, sea levels 0 to 5000 with FROM not above TO "
                 "and a STEP from 1 to 5000";
             const auto first = v.find(':');
             const auto second = first == std::string_view::npos ? first : v.find(':', first + 1);
             if (second == std::string_view::npos) return accepts;
             SeaSweep sweep{};
             if (!ParseInteger(v.substr(0, first), 0, 5000, sweep.from) ||
                 !ParseInteger(v.substr(first + 1, second - first - 1), 0, 5000, sweep.to) ||
                 !ParseInteger(v.substr(second + 1), 1, 5000, sweep.step) ||
                 sweep.from > sweep.to) {
                 return accepts;
             }
             o.sweep = sweep;
             return {};
         }},
        {"--mode", "", "MODE", "how to draw: outlined, filled or rendered (default outlined)",
         [](CliOptions& o, std::string_view v) -> std::string {
             constexpr std::pair<std::string_view, std::uint8_t> modes[] = {
                 {"outlined", render::OutlinedMode},
                 {"filled", render::FilledMode},
                 {"rendered", render::RenderedMode},
             };
             for (const auto& [name, mode] : modes) {
                 if (v == name) {
                     o.mode = mode;
                     return {};
                 }
             }
             return "outlined, filled or rendered";
         }},
        {"--size", "", "WxH", "picture size in pixels, each side 1 to 32767 (default 640x480)",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (!ParseSize(v, o.width, o.height)) {
                 return "a size WxH with each side from 1 to 32767";
             }
             return {};
         }},
        {"--printer-colors", "", "",
         "draw in the printer's black on white instead of the screen colours",
         [](CliOptions& o, std::string_view) -> std::string {
             o.printerColors = true;
             return {};
         }},
        {"--output", "-o", "FILE",
         "draw the picture into FILE: .bmp, .png, .svg or .pdf; with --sweep a name pattern",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (v.empty() || !FormatOf(std::filesystem::path(v))) {
                 return "a file name ending in .bmp, .png, .svg or .pdf";
             }
             o.output = std::filesystem::path(v);
             return {};
         }},
        {"--trace", "", "FILE",
         "write the drawing operations, one a line, to FILE (- for standard output)",
         [](CliOptions& o, std::string_view v) -> std::string {
             if (v.empty()) return "a file name or -";
             o.trace = std::filesystem::path(v);
             return {};
         }},
        {"--time", "", "",
         "print the milliseconds of each stage (generate or load, pass, write) to standard error",
         [](CliOptions& o, std::string_view) -> std::string {
             o.time = true;
             return {};
         }},
        {"--info", "", "",
         "print depth, vertex count, lowest and highest height, the seed and the share under water",
         [](CliOptions& o, std::string_view) -> std::string {
             o.info = true;
             return {};
         }},
        {"--help", "-h", "", "show this help and exit",
         [](CliOptions& o, std::string_view) -> std::string {
             o.help = true;
             return {};
         }},
        {"--version", "", "", "show the version and exit",
         [](CliOptions& o, std::string_view) -> std::string {
             o.version = true;
             return {};
         }},
    };
    return rows;
}

}  // namespace

std::string LowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return extension;
}

namespace {

const OptionRow* Find(std::string_view name) {
    for (const OptionRow& row : Table()) {
        if (name == row.name || (!row.shortName.empty() && name == row.shortName)) return &row;
    }
    return nullptr;
}

}  // namespace

std::optional<CliOptions> ParseOptions(std::span<const std::string> args, std::string& error) {
    CliOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const OptionRow* row = Find(arg);
        if (!row) {
            error = "unknown option '" + std::string(arg) + "' (see --help)";
            return std::nullopt;
        }
        std::string_view value;
        if (!row->valueName.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                error = "option " + std::string(row->name) + " needs a value " +
                        std::string(row->valueName);
                return std::nullopt;
            }
        } else if (inlineValue) {
            error = "option " + std::string(row->name) + " takes no value";
            return std::nullopt;
        }
        if (const std::string accepts = row->apply(options, value); !accepts.empty()) {
            error = "option " + std::string(row->name) + ": '" + std::string(value) + "' is not " +
                    accepts;
            return std::nullopt;
        }
    }
    return options;
}

std::string HelpText() {
    std::ostringstream text;
    text << "Usage: varnello-cli [OPTION]...\n"
            "Generate a fractal landscape, or load one, and report, save or draw it.\n\n"
            "Options:\n";
    // The names column is as wide as its longest entry, plus a gap of two.
    std::vector<std::string> names;
    std::size_t width = 0;
    for (const OptionRow& row : Table()) {
        std::string column = row.shortName.empty() ? "    " : std::string(row.shortName) + ", ";
        column += row.name;
        if (!row.valueName.empty()) column.append(" ").append(row.valueName);
        width = std::max(width, column.size());
        names.push_back(std::move(column));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        text << "  " << names[i] << std::string(width + 2 - names[i].size(), ' ') << Table()[i].help
             << "\n";
    }
    text << "\nExit status: 0 on success, 1 when a file cannot be read or written, 2 for a wrong "
            "option.\n";
    return text.str();
}

std::vector<std::string_view> OptionNames() {
    std::vector<std::string_view> names;
    for (const OptionRow& row : Table()) {
        names.push_back(row.name);
        if (!row.shortName.empty()) names.push_back(row.shortName);
    }
    return names;
}

}  // namespace cli

/*
 * Parses the command line into CliOptions and prints the help, both from one table of options.
 * ParseOptions looks up each argument's row in Table() and lets the row's apply check and store
 * the value. Rules that span several options wait until all arguments are read, so their order
 * does not matter: SettleFormats gives each output its format, then CheckShaping tests that the
 * shaping options have an export to shape. The first failure ends the parse with a reason and may
 * leave the options partly filled.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>

#include "export/heightmap.h"
#include "export/refine.h"
#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace cli {
namespace {

// Applies an option's value; false when the value is not one the option accepts.
using Apply = std::function<bool(CliOptions&, std::string_view value)>;

// One row serves the lookup, the parse, the refusal message and the help. An empty valueName marks
// a flag, and ParseOptions relies on it to decide whether to consume a value. The accepts text
// completes the sentence "'...' is not ...", so it has to read as a noun phrase.
struct OptionRow {
    std::string_view name;       // long form, with its dashes
    std::string_view shortName;  // short form or empty
    std::string_view valueName;  // empty for a flag
    std::string help;
    std::string accepts;  // what a refused value should have been; empty for a flag
    Apply apply;
};

// Accepts plain decimal digits only: std::from_chars takes no leading space or plus, and no minus
// for an unsigned type. "12x" fails because ptr stops before the end, and a number too big for 64
// bits sets ec. The caller's high must fit in Int, since the cast does not check. On failure out
// keeps its value.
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

// A real number such as "120" or "0.5" in low..high, read the same in every locale.
bool ParseReal(std::string_view text, double low, double high, std::optional<double>& out) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The range test is written as a negated "inside" because std::from_chars also reads "nan". A
    // NaN fails every comparison, so "value < low || value > high" would let it through.
    if (ec != std::errc{} || ptr != end || text.empty() || !(value >= low && value <= high)) {
        return false;
    }
    out = value;
    return true;
}

std::string Range(std::uint64_t low, std::uint64_t high) {
    return std::to_string(low) + " to " + std::to_string(high);
}

std::string WholeNumber(std::uint64_t low, std::uint64_t high) {
    return "a whole number from " + Range(low, high);
}

// What an output option takes: a name whose extension gives one of its formats, or any name with
// --format ("-" for standard output among them).
std::string NamedFile(OutputKind kind) {
    return "a file name ending in " + ListFormats(FormatsOf(kind), ".") +
           ", or any name with --format";
}

bool SetFile(std::optional<std::filesystem::path>& file, std::string_view value) {
    // An empty value can come from "--save=" or from an empty argument.
    if (value.empty()) return false;
    file = std::filesystem::path(value);
    return true;
}

// "WxH" with each side 1..32767.
bool ParseSize(std::string_view text, std::int16_t& width, std::int16_t& height) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    // The split is at the first x, so in "640x480x2" the height text is "480x2" and is refused. A
    // good width is already stored when the height fails. 32767 is the largest std::int16_t, so
    // the cast in ParseInteger keeps the value.
    return ParseInteger(text.substr(0, x), 1, 32767, width) &&
           ParseInteger(text.substr(x + 1), 1, 32767, height);
}

// "FROM:TO:STEP": sea levels in range with FROM not above TO, and a step of at least 1.
bool ParseSweep(std::string_view text, SeaSweep& sweep) {
    const auto first = text.find(':');
    const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    // For "100:600:50" the colons are at 3 and 7, so the middle part starts at 4 and has 7 - 3 - 1
    // = 3 characters, "600". A further colon would stay in the step's text and be refused there.
    // The ends are compared last, once both are known to be valid; equal ends are allowed.
    return ParseInteger(text.substr(0, first), terrain::MinSeaLevel, terrain::MaxSeaLevel,
                        sweep.from) &&
           ParseInteger(text.substr(first + 1, second - first - 1), terrain::MinSeaLevel,
                        terrain::MaxSeaLevel, sweep.to) &&
           ParseInteger(text.substr(second + 1), 1, terrain::MaxSeaLevel, sweep.step) &&
           sweep.from <= sweep.to;
}

bool SetFlag(bool& flag) {
    flag = true;
    return true;
}

// The rows are built once, on the first call, and live until the program ends, so pointers and
// string views into them stay valid. Their order is the order of the help and of OptionNames. The
// limits in the texts mostly come from the same constants the parsers use, which keeps the two in
// step; where a limit is a literal, the text and the parser must be changed together.
const std::vector<OptionRow>& Table() {
    using terrain::MaxPlys, terrain::MinPlys, terrain::MaxSeaLevel, terrain::MinSeaLevel;
    static const std::vector<OptionRow> rows = {
        {"--plys", "", "N",
         "depth of the landscape, " + Range(MinPlys, MaxPlys) + " (default " +
             std::to_string(terrain::DefaultPlys) + "); with --load, the depth drawn",
         WholeNumber(MinPlys, MaxPlys),
         [](CliOptions& o, std::string_view v) {
             std::uint8_t plys = 0;
             if (!ParseInteger(v, MinPlys, MaxPlys, plys)) return false;
             o.plys = plys;
             return true;
         }},
        {"--seed", "", "S",
         "random seed, 0 to 4294967295 (default: from the clock); a loaded landscape has none",
         "a whole number from 0 to 4294967295",
         [](CliOptions& o, std::string_view v) {
             std::uint32_t seed = 0;
             // The upper bound is the largest std::uint32_t, so each accepted number fits the
             // seed.
             if (!ParseInteger(v, 0, 4294967295u, seed)) return false;
             o.seed = seed;
             return true;
         }},
        {"--sea-level", "", "L",
         "height of the water surface, " + Range(MinSeaLevel, MaxSeaLevel) + " (default " +
             std::to_string(terrain::DefaultSeaLevel) +
             "): a generated landscape is shaped around it, a loaded one flooded to it",
         WholeNumber(MinSeaLevel, MaxSeaLevel),
         [](CliOptions& o, std::string_view v) {
             return ParseInteger(v, MinSeaLevel, MaxSeaLevel, o.seaLevel);
         }},
        {"--load", "", "FILE", "load a landscape file instead of generating one", "a file name",
         [](CliOptions& o, std::string_view v) { return SetFile(o.load, v); }},
        {"--save", "", "FILE", "write the landscape to a landscape file (.vn)", "a file name",
         [](CliOptions& o, std::string_view v) { return SetFile(o.save, v); }},
        {"--export", "", "FILE",
         "write the landscape as a mesh, Z up, in world units (millimetres with --scale-to): .stl "
         "(a closed solid), .obj or .ply",
         NamedFile(OutputKind::Mesh),
         [](CliOptions& o, std::string_view v) { return SetFile(o.exportFile, v); }},
        {"--heightmap", "", "FILE",
         "write the heights as 16-bit grays, .png, .pgm or raw little-endian .r16, with a .json "
         "that places them and maps them back",
         NamedFile(OutputKind::Heightmap),
         [](CliOptions& o, std::string_view v) { return SetFile(o.heightmap, v); }},
        {"--heightmap-size", "", "N",
         "resample the heightmap onto N x N square ground cells, " +
             Range(exporter::MinGroundCells, exporter::MaxGroundCells) +
             ", 0 outside the triangle (default: the lattice, sheared)",
         WholeNumber(exporter::MinGroundCells, exporter::MaxGroundCells),
         [](CliOptions& o, std::string_view v) {
             std::uint16_t cells = 0;
             if (!ParseInteger(v, exporter::MinGroundCells, exporter::MaxGroundCells, cells)) {
                 return false;
             }
             o.heightmapSize = cells;
             return true;
         }},
        {"--refine", "", "K",
         "carry the midpoint displacement K levels past the landscape for --export and "
         "--heightmap, " +
             Range(0, exporter::MaxRefine) + " (default 0)",
         WholeNumber(0, exporter::MaxRefine),
         [](CliOptions& o, std::string_view v) {
             // The option is stored even when it is 0. CheckShaping tests whether it was given,
             // not its value, so "--refine 0" without an export is still refused.
             std::uint8_t levels = 0;
             if (!ParseInteger(v, 0, exporter::MaxRefine, levels)) return false;
             o.refine = levels;
             return true;
         }},
        {"--base-depth", "", "N",
         "units from the lowest point of the surface down to the base of the solid, 1 to 30000 "
         "(default " +
             std::to_string(exporter::DefaultBaseDepth) + ")",
         WholeNumber(1, 30000),
         [](CliOptions& o, std::string_view v) { return ParseInteger(v, 1, 30000, o.baseDepth); }},
        {"--scale-to", "", "MM",
         "size the mesh in millimetres, its longer ground side MM long, 1 to 10000",
         "a number of millimetres from 1 to 10000",
         [](CliOptions& o, std::string_view v) { return ParseReal(v, 1, 10000, o.scaleTo); }},
        {"--z-scale", "", "F",
         "multiply the mesh's heights, sea level and base depth by F, 0.1 to 20 (default 1)",
         "a number from 0.1 to 20",
         [](CliOptions& o, std::string_view v) { return ParseReal(v, 0.1, 20, o.zScale); }},
        {"--sweep", "", "FROM:TO:STEP",
         "one picture per sea level from FROM to TO, the same landscape flooded ever higher, named "
         "by -o PATTERN (e.g. flood-%04d.png)",
         "three whole numbers FROM:TO:STEP, sea levels " + Range(MinSeaLevel, MaxSeaLevel) +
             " with FROM not above TO and a STEP from 1 to " + std::to_string(MaxSeaLevel),
         [](CliOptions& o, std::string_view v) {
             // ParseSweep may fill some of the fields before it fails, so it works on a local and
             // only a complete sweep reaches the options.
             SeaSweep sweep{};
             if (!ParseSweep(v, sweep)) return false;
             o.sweep = sweep;
             return true;
         }},
        {"--mode", "", "MODE", "how to draw: outlined, filled or rendered (default outlined)",
         "outlined, filled or rendered",
         [](CliOptions& o, std::string_view v) {
             constexpr std::pair<std::string_view, std::uint8_t> modes[] = {
                 {"outlined", render::OutlinedMode},
                 {"filled", render::FilledMode},
                 {"rendered", render::RenderedMode},
             };
             // The comparison is exact, so "Filled" is refused.
             for (const auto& [name, mode] : modes) {
                 if (v == name) {
                     o.mode = mode;
                     return true;
                 }
             }
             return false;
         }},
        {"--size", "", "WxH", "picture size in pixels, each side 1 to 32767 (default 640x480)",
         "a size WxH with each side from 1 to 32767",
         [](CliOptions& o, std::string_view v) { return ParseSize(v, o.width, o.height); }},
        {"--printer-colors", "", "",
         "draw as on paper: black outlines and white fills on white (rendered land stays gray)", "",
         [](CliOptions& o, std::string_view) { return SetFlag(o.printerColors); }},
        {"--output", "-o", "FILE",
         "draw the picture into FILE: .bmp, .png, .svg or .pdf (- standard output); with --sweep "
         "a name pattern",
         NamedFile(OutputKind::Picture),
         [](CliOptions& o, std::string_view v) { return SetFile(o.output, v); }},
        {"--format", "", "NAME",
         "the format of -o, --export or --heightmap whose name gives none, such as - (standard "
         "output)",
         "bmp, png, svg, pdf, stl, obj, ply, pgm or r16",
         [](CliOptions& o, std::string_view v) {
             // Only the name is checked here. Whether an output can use the format is left to
             // SettleFormats, because the outputs may come later on the command line.
             o.format = FormatNamed(v);
             return o.format.has_value();
         }},
        {"--trace", "", "FILE",
         "write the drawing operations, one a line, to FILE, or to standard output when FILE is -",
         "a file name or -", [](CliOptions& o, std::string_view v) { return SetFile(o.trace, v); }},
        {"--time", "", "",
         "print the milliseconds of each stage (generate or load, pass, write) to standard error",
         "", [](CliOptions& o, std::string_view) { return SetFlag(o.time); }},
        {"--info", "", "",
         "print depth, vertex count, lowest and highest height, the seed and the share under water",
         "", [](CliOptions& o, std::string_view) { return SetFlag(o.info); }},
        {"--help", "-h", "", "show this help and exit", "",
         [](CliOptions& o, std::string_view) { return SetFlag(o.help); }},
        {"--version", "", "", "show the version and the licence and exit", "",
         [](CliOptions& o, std::string_view) { return SetFlag(o.version); }},
    };
    return rows;
}

const OptionRow* Find(std::string_view name) {
    for (const OptionRow& row : Table()) {
        // Without the test for an empty short form, an empty argument would match the first row
        // that has none, --plys, instead of being refused as unknown.
        if (name == row.name || (!row.shortName.empty() && name == row.shortName)) return &row;
    }
    return nullptr;
}

// An output that writes a format, and where its format goes.
struct FormatOutput {
    OutputKind kind;
    std::string_view option;
    // Both references point into the CliOptions being settled: setting format through a row
    // changes the options directly, and a row must not outlive them.
    const std::optional<std::filesystem::path>& file;
    FileFormat& format;
};

// Each output takes the format of its name's extension, or else that of --format, which it must
// be able to write (to standard output too, for "-"). A --format that no output takes from it
// must agree with every output of its kind, so that it never quietly means nothing.
bool SettleFormats(CliOptions& options, CliFailure& failure) {
    const FormatOutput outputs[] = {
        {OutputKind::Picture, "--output", options.output, options.outputFormat},
        {OutputKind::Mesh, "--export", options.exportFile, options.exportFormat},
        {OutputKind::Heightmap, "--heightmap", options.heightmap, options.heightmapFormat},
    };
    const std::optional<FileFormat> asked = options.format;
    // taken means that some output got its format from --format; given means that at least one
    // output was named at all. Together they decide which checks are left after the loop.
    bool taken = false;
    bool given = false;
    for (const FormatOutput& output : outputs) {
        if (!output.file) continue;
        given = true;
        // The extension wins over --format. A conflict between the two is not reported here,
        // because another output may still take the asked format.
        if (const auto named = FormatByExtension(output.kind, *output.file)) {
            output.format = *named;
            continue;
        }
        if (!asked) {
            return Refuse(failure, "option " + std::string(output.option) + ": '" +
                                       output.file->string() + "' is not " +
                                       NamedFile(output.kind));
        }
        // Both calls to FormatsOf view the same static array, so the iterator found can be
        // compared with the end of the second span.
        if (std::ranges::find(FormatsOf(output.kind), *asked) == FormatsOf(output.kind).end()) {
            return Refuse(failure, "option --format: " + std::string(output.option) +
                                       " cannot write " + std::string(NameOf(*asked)) + ", only " +
                                       ListFormats(FormatsOf(output.kind), ""));
        }
        // Only an output without an extension of its own comes this far, and "-" is one. A named
        // .obj file was settled above.
        if (*output.file == "-" && !GoesToStandardOutput(*asked)) {
            return Refuse(failure, "option --format: " + std::string(NameOf(*asked)) +
                                       " cannot go to standard output: its .mtl needs a file "
                                       "beside it");
        }
        output.format = *asked;
        taken = true;
    }
    // Once an output has taken the format, the others may differ: "-o a.png --export - --format
    // stl" is accepted, with stl for the mesh and png for the picture.
    if (!asked || taken) return true;
    if (!given) return Refuse(failure, "option --format needs -o, --export or --heightmap");
    bool agrees = false;
    for (const FormatOutput& output : outputs) {
        if (!output.file) continue;
        const auto formats = FormatsOf(output.kind);
        // An output whose kind cannot write the asked format has no say in it. With "-o a.png
        // --export b.stl --format png" the mesh is skipped and the picture agrees. With "-o a.png
        // --heightmap h.pgm --format png" the heightmap could be a PNG but its name says pgm, so
        // the command is refused.
        if (std::ranges::find(formats, *asked) == formats.end()) continue;
        if (output.format != *asked) {
            return Refuse(failure, "option --format: " + std::string(NameOf(*asked)) +
                                       " differs from the format that '" + output.file->string() +
                                       "' names");
        }
        agrees = true;
    }
    if (agrees) return true;
    // Reached when outputs were named but none is of a kind that writes the format, as in "-o
    // a.png --format stl".
    return Refuse(failure, "option --format: no output here writes " + std::string(NameOf(*asked)));
}

// The options that shape an export need the export they shape.
bool CheckShaping(const CliOptions& options, CliFailure& failure) {
    const bool mesh = options.exportFile.has_value(), heightmap = options.heightmap.has_value();
    if (options.refine && !mesh && !heightmap) {
        return Refuse(failure, "option --refine needs --export or --heightmap");
    }
    if (options.heightmapSize && !heightmap) {
        return Refuse(failure,
                      "option --heightmap-size needs --heightmap: it resamples heightmaps, and "
                      "meshes keep the lattice");
    }
    // A heightmap alone is enough for --scale-to because its sidecar takes the value, while
    // --z-scale below reaches only the mesh.
    if (options.scaleTo && !mesh && !heightmap) {
        return Refuse(failure, "option --scale-to needs --export or --heightmap");
    }
    if (options.zScale && !mesh) return Refuse(failure, "option --z-scale needs --export");
    return true;
}

// No line of the help is wider than a terminal's 80 columns.
constexpr std::size_t HelpColumns = 80;

// Writes text as lines that break at spaces before HelpColumns, the first going on from column
// `column` of a line already begun, the others indented by `indent` spaces. A word longer than a
// line has it to itself.
void WriteWrapped(std::ostream& out, std::string_view text, std::size_t column,
                  std::size_t indent) {
    bool lineHasWord = false;
    while (!text.empty()) {
        // The last word has no space after it: find gives npos, and the minimum turns that into
        // the rest of the text.
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // The 1 is the space before the word. From column 75 a word of 4 ends at 80 and stays,
        // while one of 5 would reach 81 and moves down. Requiring a word on the line first keeps
        // an overlong word from leaving a blank line and from breaking again without end.
        if (lineHasWord && column + 1 + word.size() > HelpColumns) {
            out << "\n" << std::string(indent, ' ');
            column = indent;
            lineHasWord = false;
        }
        if (lineHasWord) {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
        lineHasWord = true;
    }
    out << "\n";
}

}  // namespace

bool ParseOptions(std::span<const std::string> args, CliOptions& options, CliFailure& failure) {
    // Starting from the defaults drops whatever the caller's options held before.
    options = {};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // "--" ends the options. The program takes nothing else, so nothing may follow it.
        if (arg == "--") {
            if (i + 1 == args.size()) break;
            return Refuse(failure, "unexpected argument '" + args[i + 1] +
                                       "' after -- (varnello-cli takes options only; see --help)");
        }
        std::optional<std::string_view> inlineValue;
        // Only long options can carry a value after "="; "-o=a.png" is looked up whole and refused
        // as unknown. The split is at the first "=", so "--output=a=b.png" names the file
        // "a=b.png".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const OptionRow* row = Find(arg);
        if (!row) return Refuse(failure, "unknown option '" + std::string(arg) + "' (see --help)");
        std::string_view value;
        if (!row->valueName.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // The next argument is the value whatever it looks like, which is what lets "-o -"
                // mean standard output. It also means that "--save --info" saves to a file called
                // "--info". Advancing i keeps the loop from reading the value as an option.
                value = args[++i];
            } else {
                return Refuse(failure, "option " + std::string(row->name) + " needs a value " +
                                           std::string(row->valueName));
            }
        } else if (inlineValue) {
            // Refused rather than ignored, so that "--info=no" cannot turn the flag on.
            return Refuse(failure, "option " + std::string(row->name) + " takes no value");
        }
        // The row's accepts text ends the message: "--size 640" gives "option --size: '640' is not
        // a size WxH with each side from 1 to 32767".
        if (!row->apply(options, value)) {
            return Refuse(failure, "option " + std::string(row->name) + ": '" + std::string(value) +
                                       "' is not " + row->accepts);
        }
    }
    // CheckShaping runs only when the formats are settled, so failure holds the reason of the
    // first check that refused.
    return SettleFormats(options, failure) && CheckShaping(options, failure);
}

// Works in two passes over the table, since the help column cannot be placed until the widest name
// is known.
std::string HelpText() {
    std::ostringstream text;
    text << "Usage: varnello-cli [OPTION]... [--]\n"
            "Generate a fractal landscape, or load one, and report, save or draw it.\n\n"
            "Options:\n";
    // The names column is as wide as its longest entry, plus a gap of two.
    std::vector<std::string> names;
    std::size_t width = 0;
    for (const OptionRow& row : Table()) {
        // The four spaces take the place of a short form such as "-o, ", so the long names line
        // up.
        std::string column = row.shortName.empty() ? "    " : std::string(row.shortName) + ", ";
        column += row.name;
        if (!row.valueName.empty()) column.append(" ").append(row.valueName);
        width = std::max(width, column.size());
        names.push_back(std::move(column));
    }
    // Two spaces of margin, the names and the gap. The widest entry is now "    --sweep
    // FROM:TO:STEP" with 24 characters, so the help starts at column 28 and has 52 columns to wrap
    // in.
    const std::size_t helpColumn = 2 + width + 2;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The padding is never less than the gap of two, because width is the largest of the
        // sizes. names was filled in table order, so the same index finds the row's help.
        text << "  " << names[i] << std::string(width + 2 - names[i].size(), ' ');
        WriteWrapped(text, Table()[i].help, helpColumn, helpColumn);
    }
    text << "\n";
    WriteWrapped(text,
                 "-- ends the options. Exit status: 0 on success, 1 when a file cannot be "
                 "read or written, 2 for a wrong option.",
                 0, 0);
    return text.str();
}

// Lists each long name, followed by its short form if it has one, from the same rows that
// ParseOptions accepts. The views point into the table and stay valid after the return.
std::vector<std::string_view> OptionNames() {
    std::vector<std::string_view> names;
    for (const OptionRow& row : Table()) {
        names.push_back(row.name);
        if (!row.shortName.empty()) names.push_back(row.shortName);
    }
    return names;
}

}  // namespace cli

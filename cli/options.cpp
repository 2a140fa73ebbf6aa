/*
 * Turns the command line into a CliOptions and writes the help, both from one static table of
 * options. ParseOptions runs three passes over the same options and stops at the first that
 * refuses: ReadArguments stores values through the parser in each row, SettleFormats picks a file
 * format for the outputs asked for, and CheckShaping rejects options given without the ones they
 * depend on. The order matters, because CheckShaping reads formats that SettleFormats has written.
 * HelpText and OptionNames walk the same table, so a new row reaches parsing, help and name list
 * together, while rules between options belong in the last two passes.
 */
#include "cli/options.h"

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

#include "cli/option_values.h"
#include "export/decimal.h"
#include "export/heightmap.h"
#include "export/mesh.h"
#include "export/refine.h"
#include "render/settings.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace cli {
namespace {

// The formats by the names --format takes.
std::vector<Named<FileFormat>> FormatChoices() {
    std::vector<Named<FileFormat>> choices;
    // A choice holds only a view of its name, so what NameOf returns must outlive the option
    // table, whose --format row keeps these choices.
    for (const FileFormat format : AllFormats()) choices.push_back({NameOf(format), format});
    return choices;
}

// The ending of landscape files, which --load and --save offer but do not demand.
constexpr std::string_view LandscapeExtension = "vn";

// The ways --mode draws, by the names it takes.
std::vector<Named<std::uint8_t>> DrawModes() {
    // The order here is the order the help lists. The default mode of CliOptions must be among
    // these, or ModeName throws while the table is being built.
    return {{"outlined", render::OutlinedMode},
            {"filled", render::FilledMode},
            {"rendered", render::RenderedMode}};
}

// The name --mode takes for the mode.
std::string ModeName(std::uint8_t mode) {
    for (const auto& [name, value] : DrawModes()) {
        if (value == mode) return std::string(name);
    }
    // Reached when the default mode is missing from DrawModes. OptionTable calls this while it
    // builds its rows, so the mistake surfaces on the table's first use, whatever the arguments
    // are.
    throw std::logic_error("a draw mode that --mode has no name for");
}

}  // namespace

// The rows are built on the first call and shared from then on. Their addresses never change,
// which Find relies on when it returns a pointer and ReadArguments when it uses that pointer as a
// map key.
const std::vector<OptionRow>& OptionTable() {
    using terrain::MaxSeaLevel, terrain::MinSeaLevel;
    // The settings of a command line that gives none, whose defaults the help names.
    static const CliOptions plain;
    // A row whose whole-number range ends past what its field holds throws std::logic_error here,
    // before any argument is read. The upper bound of 32767 for --size is the largest value its
    // std::int16_t width and height can hold.
    static const std::vector<OptionRow> rows = {
        {"--plys", "", "N",
         "depth of the landscape, {} (default " + std::to_string(terrain::DefaultPlys) +
             "); with --load, the depth drawn",
         WholeNumber(&CliOptions::plys, terrain::MinPlys, terrain::MaxPlys)},
        {"--seed", "", "S",
         "random seed, {} (default: from the clock); a loaded landscape has none",
         WholeNumber(&CliOptions::seed, 0, std::numeric_limits<std::uint32_t>::max())},
        {"--sea-level", "", "L",
         "height of the water surface, {} (default " + std::to_string(terrain::DefaultSeaLevel) +
             "): a generated landscape is shaped around it, a loaded one flooded to it",
         WholeNumber(&CliOptions::seaLevel, MinSeaLevel, MaxSeaLevel)},
        {"--roughness", "", "F",
         "multiply the displacement of a generated landscape by F, {} (default " +
             exporter::Decimal(terrain::DefaultRoughness) +
             "): below 1 rolling hills, above 1 crags",
         Number(&CliOptions::roughness, terrain::MinRoughness, terrain::MaxRoughness)},
        {"--load", "", "FILE", "load a landscape file instead of generating one",
         FileName(&CliOptions::load, "a file name", {LandscapeExtension})},
        {"--save", "", "FILE", "write the landscape to a landscape file (.vn)",
         FileName(&CliOptions::save, "a file name", {LandscapeExtension})},
        {"--export", "", "FILE",
         "write the landscape as a mesh, Z up, in world units (millimetres with --scale-to): .stl "
         "(a closed solid), .obj or .ply; or .glb, glTF, Y up in metres",
         OutputFile(&CliOptions::exportFile, OutputKind::Mesh)},
        {"--heightmap", "", "FILE",
         "write the heights as 16-bit grays, .png, .pgm or raw little-endian .r16, with a .json "
         "that places them and maps them back; or as a GeoTIFF .tif of float heights for GIS",
         OutputFile(&CliOptions::heightmap, OutputKind::Heightmap)},
        {"--heightmap-size", "", "N",
         "resample the heightmap onto N x N square ground cells, {} (default: the lattice, "
         "sheared), 0 outside the triangle but with --heightmap-fill",
         WholeNumber(&CliOptions::heightmapSize, exporter::MinGroundCells,
                     exporter::MaxGroundCells)},
        {"--heightmap-area", "", "AREA",
         "where the cells of --heightmap-size lie: {} (default triangle: the square around the "
         "ground triangle; square: the largest square inside it, every cell terrain)",
         OneOf(&CliOptions::heightmapArea, {{"triangle", exporter::GroundArea::Triangle},
                                            {"square", exporter::GroundArea::Square}})},
        {"--heightmap-fill", "", "FILL",
         "what the cells of --heightmap-size outside the triangle hold: {} (default nodata, gray "
         "0; sea: the sea level's gray; lowest: gray 1)",
         OneOf(&CliOptions::heightmapFill, {{"nodata", exporter::OutsideFill::Nodata},
                                            {"sea", exporter::OutsideFill::Sea},
                                            {"lowest", exporter::OutsideFill::Lowest}})},
        {"--refine", "", "K",
         "carry the midpoint displacement K levels past the landscape for --export and "
         "--heightmap, {} (default 0)",
         WholeNumber(&CliOptions::refine, 0, exporter::MaxRefine)},
        {"--base-depth", "", "N",
         "units from the lowest point of the surface down to the base of the solid, {} (default " +
             std::to_string(exporter::DefaultBaseDepth) + ")",
         WholeNumber(&CliOptions::baseDepth, 1, 30000)},
        {"--scale-to", "", "MM", "size the mesh in millimetres, its longer ground side MM long, {}",
         Number(&CliOptions::scaleTo, 1, 10000, "a number of millimetres")},
        {"--z-scale", "", "F",
         "multiply the mesh's heights, sea level and base depth by F, {} (default " +
             exporter::Decimal(exporter::SolidShape{}.zScale) + ")",
         Number(&CliOptions::zScale, 0.1, 20)},
        {"--up", "", "AXIS",
         "the axis that points up in an .obj or .ply mesh: {} (default z, as the landscape has "
         "it; y turns (x, y, z) into (x, z, -y) for tools that take Y up)",
         OneOf(&CliOptions::up, {{"y", exporter::Up::Y}, {"z", exporter::Up::Z}})},
        {"--sweep", "", "FROM:TO:STEP",
         "one picture per sea level from FROM to TO, the same landscape flooded ever higher, named "
         "by -o PATTERN (e.g. flood-%04d.png)",
         SeaLevelSweep(&CliOptions::sweep, MinSeaLevel, MaxSeaLevel)},
        {"--mode", "", "MODE", "how to draw: {} (default " + ModeName(plain.mode) + ")",
         OneOf(&CliOptions::mode, DrawModes())},
        {"--size", "", "WxH",
         "picture size in pixels, each side {} (default " + std::to_string(plain.width) + "x" +
             std::to_string(plain.height) + ")",
         SizeInPixels(&CliOptions::width, &CliOptions::height, 1, 32767)},
        {"--printer-colors", "", "",
         "draw as on paper: black outlines and white fills on white (rendered land stays gray)",
         Flag(&CliOptions::printerColors)},
        {"--output", "-o", "FILE",
         "draw the picture into FILE: {} (- standard output); with --sweep a name pattern",
         OutputFile(&CliOptions::output, OutputKind::Picture)},
        {"--format", "", "NAME",
         "the format of -o, --export or --heightmap whose name gives none, such as - (standard "
         "output)",
         OneOf(&CliOptions::format, FormatChoices())},
        {"--trace", "", "FILE",
         "write the drawing operations, one a line, to FILE, or to standard output when FILE is -",
         FileName(&CliOptions::trace, "a file name or -", {})},
        {"--time", "", "",
         "print the milliseconds of each stage (generate or load, pass, write) to standard error",
         Flag(&CliOptions::time)},
        {"--info", "", "",
         "print depth, vertex count, lowest and highest height, the seed and the share under water",
         Flag(&CliOptions::info)},
        {"--help", "-h", "", "show this help and exit", Flag(&CliOptions::help)},
        {"--version", "", "", "show the version and the licence and exit",
         Flag(&CliOptions::version)},
    };
    return rows;
}

namespace {

const OptionRow* Find(std::string_view name) {
    for (const OptionRow& row : OptionTable()) {
        // The check for an empty short name keeps an empty argument from matching: without it, ""
        // would equal the short name of the first row that has none, --plys, and be taken for that
        // option.
        if (name == row.name || (!row.shortName.empty() && name == row.shortName)) return &row;
    }
    return nullptr;
}

// An output that writes a format, and where its format goes.
struct FormatOutput {
    OutputKind kind;
    // Must equal the long name of a row exactly, since SettleFormats looks it up with Find and
    // uses the result without a null check.
    std::string_view option;
    const std::optional<std::filesystem::path>& file;
    // A reference into the CliOptions being settled, so assigning to it changes the options even
    // through a const FormatOutput.
    FileFormat& format;
};

// Each output takes the format of its name's extension, or else that of --format, which it must
// be able to write. A --format that no output takes from it must agree with every output of its
// kind, so that it never quietly means nothing.
bool SettleFormats(CliOptions& options, CliFailure& failure) {
    // Faults are reported in this order: a picture whose format cannot be settled is refused
    // before a mesh or a heightmap is looked at.
    const FormatOutput outputs[] = {
        {OutputKind::Picture, "--output", options.output, options.outputFormat},
        {OutputKind::Mesh, "--export", options.exportFile, options.exportFormat},
        {OutputKind::Heightmap, "--heightmap", options.heightmap, options.heightmapFormat},
    };
    const std::optional<FileFormat> asked = options.format;
    // Set when some output had to fall back on --format, while `given` records that there is any
    // output at all. Together they decide below whether --format was used, contradicted or
    // pointless.
    bool taken = false;
    bool given = false;
    for (const FormatOutput& output : outputs) {
        if (!output.file) continue;
        given = true;
        // An extension wins over --format without comparing the two here. With "-o a.png --export
        // -" and STL asked for, the picture stays PNG and only the export takes STL.
        if (const auto named = FormatByExtension(output.kind, *output.file)) {
            output.format = *named;
            continue;
        }
        if (!asked) {
            return Refuse(failure, "option " + std::string(output.option) + ": '" +
                                       output.file->string() + "' is not " +
                                       Find(output.option)->value.accepts);
        }
        // Only an output whose name settles nothing gets here, so --format has to be one of its
        // kind's own formats. Asking for STL with "-o -" is refused, as a mesh format is no
        // picture format.
        if (std::ranges::find(FormatsOf(output.kind), *asked) == FormatsOf(output.kind).end()) {
            return Refuse(failure, "option --format: " + std::string(output.option) +
                                       " cannot write " + std::string(NameOf(*asked)) + ", only " +
                                       ListFormats(FormatsOf(output.kind), ""));
        }
        output.format = *asked;
        taken = true;
    }
    // Once one output has taken --format, the others keep what their extensions named and are not
    // compared with it.
    if (!asked || taken) return true;
    // Only the picture, the mesh and the heightmap count as outputs here, so --format beside
    // nothing but --save or --trace is refused too.
    if (!given) return Refuse(failure, "option --format needs -o, --export or --heightmap");
    bool agrees = false;
    // Every output present has had its format settled from its extension by now. Those whose kind
    // cannot write the format asked for are skipped, and the rest must match it: PNG with "-o
    // a.png --heightmap h.tif" is refused, since a heightmap could be PNG but this one is named a
    // TIFF.
    for (const FormatOutput& output : outputs) {
        if (!output.file) continue;
        const auto formats = FormatsOf(output.kind);
        if (std::ranges::find(formats, *asked) == formats.end()) continue;
        if (output.format != *asked) {
            return Refuse(failure, "option --format: " + std::string(NameOf(*asked)) +
                                       " differs from the format that '" + output.file->string() +
                                       "' names");
        }
        agrees = true;
    }
    if (agrees) return true;
    // Outputs exist, but none is of a kind that writes this format, as when PNG is asked for
    // beside "--export a.stl" alone.
    return Refuse(failure, "option --format: no output here writes " + std::string(NameOf(*asked)));
}

// The options that shape something need what they shape: the roughness a landscape to generate,
// the others the export they shape.
bool CheckShaping(const CliOptions& options, CliFailure& failure) {
    // The checks run from top to bottom and the first that fails gives the message, so later ones
    // can count on what earlier ones have ruled out.
    if (options.roughness && options.load) {
        return Refuse(failure,
                      "option --roughness needs a generated landscape: with --load the heights "
                      "come from the file");
    }
    const bool mesh = options.exportFile.has_value(), heightmap = options.heightmap.has_value();
    if (options.refine && !mesh && !heightmap) {
        return Refuse(failure, "option --refine needs --export or --heightmap");
    }
    if (options.heightmapSize && !heightmap) {
        return Refuse(failure,
                      "option --heightmap-size needs --heightmap: it resamples heightmaps, and "
                      "meshes keep the lattice");
    }
    // The format field means something only when a heightmap was asked for, hence the test of
    // `heightmap` first. SettleFormats has filled it in by now, from the extension or from
    // --format, so a GeoTIFF sent to standard output is caught as well.
    if (heightmap && options.heightmapFormat == FileFormat::Tif && !options.heightmapSize) {
        return Refuse(failure,
                      "option --heightmap: a GeoTIFF (.tif) needs --heightmap-size: it places "
                      "square ground cells, and the lattice's rows lie sheared on the ground");
    }
    // Both options share one rule and one message; the second member of each pair completes the
    // option's name after "--heightmap-".
    for (const auto& [given, name] : {std::pair{options.heightmapArea.has_value(), "area"},
                                      std::pair{options.heightmapFill.has_value(), "fill"}}) {
        if (given && (!heightmap || !options.heightmapSize)) {
            return Refuse(failure, std::string("option --heightmap-") + name +
                                       " needs --heightmap with --heightmap-size: it places the "
                                       "resampled cells, and the lattice has no others");
        }
    }
    // An area that was not given compares unequal to Square, so --heightmap-fill alone passes with
    // the default triangle. The loop above has already made sure that a heightmap and its size are
    // there.
    if (options.heightmapFill && options.heightmapArea == exporter::GroundArea::Square) {
        return Refuse(failure,
                      "option --heightmap-fill needs --heightmap-area triangle: a square tile has "
                      "no cell outside the triangle");
    }
    // Accepts either output, unlike the three options after it, which act on the mesh alone.
    if (options.scaleTo && !mesh && !heightmap) {
        return Refuse(failure, "option --scale-to needs --export or --heightmap");
    }
    if (options.zScale && !mesh) return Refuse(failure, "option --z-scale needs --export");
    if (options.baseDepth && !mesh) return Refuse(failure, "option --base-depth needs --export");
    if (options.up && !mesh) return Refuse(failure, "option --up needs an .obj or .ply --export");
    // An --up without a mesh was refused just above, so exportFormat is a settled one here and not
    // merely the field's initial value.
    if (options.up && options.exportFormat == FileFormat::Stl) {
        return Refuse(failure,
                      "option --up needs an .obj or .ply export: an STL is always Z up, as "
                      "slicers take it");
    }
    if (options.up && options.exportFormat == FileFormat::Glb) {
        return Refuse(failure,
                      "option --up needs an .obj or .ply export: a glTF (.glb) is always Y up, as "
                      "its format has it");
    }
    return true;
}

// Reads each argument into the options, as its row parses it.
bool ReadArguments(std::span<const std::string> args, CliOptions& options, CliFailure& failure) {
    // The value each option that may come once came with.
    std::map<const OptionRow*, std::string_view> once;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // "--" ends the options. The program takes nothing else, so nothing may follow it.
        if (arg == "--") {
            // A "--" in last place is accepted and changes nothing. One that stands where an
            // option's value is expected never gets here, because the option before it has already
            // consumed it.
            if (i + 1 == args.size()) break;
            return Refuse(failure, "unexpected argument '" + args[i + 1] +
                                       "' after -- (varnello-cli takes options only; see --help)");
        }
        std::optional<std::string_view> inlineValue;
        // Only long forms split, and at the first '='. "--save=a=b.vn" gives the option --save and
        // the value "a=b.vn", while "-o=a.png" is looked up whole and refused as unknown.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // From here on messages use row->name, so an option typed as -o is reported as --output.
        const OptionRow* row = Find(arg);
        if (!row) return Refuse(failure, "unknown option '" + std::string(arg) + "' (see --help)");
        std::string_view value;
        if (!row->valueName.empty()) {
            // The optional tells "--save=" from "--save": the first has an empty value, which goes
            // to the parser, while the second looks to the next argument.
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like, which lets "-o -" work and also
                // makes "--save --info" name a file "--info". Advancing i keeps the loop from
                // reading the value again as an option.
                value = args[++i];
            } else {
                return Refuse(failure, "option " + std::string(row->name) + " needs a value " +
                                           std::string(row->valueName));
            }
        } else if (inlineValue) {
            return Refuse(failure, "option " + std::string(row->name) + " takes no value");
        }
        if (row->value.repeat == Repeat::Refused) {
            // Keyed by row and not by spelling, so "-o a.png --output b.png" counts as a repeat.
            // The stored views point into args, which outlives the map. The check comes before
            // apply, so the second file never replaces the first.
            if (const auto first = once.find(row); first != once.end()) {
                return Refuse(failure, "option " + std::string(row->name) + " is given twice ('" +
                                           std::string(first->second) + "', then '" +
                                           std::string(value) + "'); it names one file");
            }
            once.emplace(row, value);
        }
        // A flag passes an empty value. For a repeatable setting each use stores over the one
        // before. After a refusal the options may be partly filled, which does no harm because
        // ParseOptions then returns the failure and drops them.
        if (!row->value.apply(options, value)) {
            return Refuse(failure, "option " + std::string(row->name) + ": '" + std::string(value) +
                                       "' is not " + row->value.accepts);
        }
    }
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
        // Without a further space find gives npos, and the minimum makes the rest of the text the
        // last word. The same guard below keeps remove_prefix from stepping past the end when no
        // space follows.
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // The 1 is the space before the word. From column 70 a word of 9 characters ends at
        // exactly 80 and stays, while one of 10 would reach 81 and moves down. Asking for
        // lineHasWord first is what lets an overlong word stand alone instead of breaking forever
        // onto empty lines.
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

std::string HelpLine(const OptionRow& row) {
    std::string line = row.help;
    // Only the first "{}" is replaced, and a help text without one comes back unchanged. With the
    // range "1 to 8", "each side {}" reads "each side 1 to 8".
    if (const auto at = line.find("{}"); at != std::string::npos) {
        line.replace(at, 2, row.value.range);
    }
    return line;
}

Result<CliOptions> ParseOptions(std::span<const std::string> args) {
    CliOptions options;
    CliFailure failure;
    // The && stops at the first pass that fails, so `failure` holds that one message. --help and
    // --version only set their flags: the rest of the line is still read and checked, and a
    // mistake in it fails the parse.
    if (ReadArguments(args, options, failure) && SettleFormats(options, failure) &&
        CheckShaping(options, failure)) {
        return options;
    }
    return failure;
}

std::string HelpText() {
    std::ostringstream text;
    text << "Usage: varnello-cli [OPTION]... [--]\n"
            "Generate a fractal landscape, or load one, and report, save or draw it.\n\n"
            "Options:\n";
    // The names column is as wide as its longest entry, plus a gap of two.
    std::vector<std::string> names;
    std::size_t width = 0;
    for (const OptionRow& row : OptionTable()) {
        // The four spaces are as wide as "-o, ", so the long names line up whether or not a row
        // has a short form.
        std::string column = row.shortName.empty() ? "    " : std::string(row.shortName) + ", ";
        column += row.name;
        if (!row.valueName.empty()) column.append(" ").append(row.valueName);
        // Must come before the push_back below, which moves the string away.
        width = std::max(width, column.size());
        names.push_back(std::move(column));
    }
    // Two spaces of margin, the widest entry, then the gap. The widest now are "--heightmap-area
    // AREA" and "--heightmap-fill FILL", 25 characters with their indent, so the help text starts
    // at column 29 and has 51 columns to wrap in.
    const std::size_t helpColumn = 2 + width + 2;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The subtraction cannot wrap below zero, since width is the largest of these sizes. For
        // "-o, --output FILE", 17 characters, it gives 25 + 2 - 17 = 10 spaces.
        text << "  " << names[i] << std::string(width + 2 - names[i].size(), ' ');
        // Index i picks the same row for the name and the help, because names was filled in table
        // order. WriteWrapped ends each entry with its own newline.
        WriteWrapped(text, HelpLine(OptionTable()[i]), helpColumn, helpColumn);
    }
    text << "\n";
    WriteWrapped(text,
                 "-- ends the options. Exit status: 0 on success, 1 when a file cannot be "
                 "read or written, 2 for a wrong option.",
                 0, 0);
    return text.str();
}

std::vector<std::string_view> OptionNames() {
    std::vector<std::string_view> names;
    for (const OptionRow& row : OptionTable()) {
        // The views point at the string literals in the table, so they stay valid after the
        // returned vector is gone. A short form directly follows its long one.
        names.push_back(row.name);
        if (!row.shortName.empty()) names.push_back(row.shortName);
    }
    return names;
}

}  // namespace cli

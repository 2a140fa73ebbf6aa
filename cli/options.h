#pragma once
// The command line of varnello-cli, parsed into plain settings. Every option is one row of a
// table that also writes the help text, so the two cannot drift apart.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Sea levels FROM, FROM + STEP, ... up to TO, one picture each.
struct SeaSweep {
    std::uint16_t from;
    std::uint16_t to;
    std::uint16_t step;
};

struct CliOptions {
    std::optional<std::uint8_t> plys;  // generation depth, or the traversal depth of a loaded file
    std::optional<std::uint32_t> seed;
    std::uint16_t seaLevel = 100;
    std::optional<std::filesystem::path> load;
    std::optional<std::filesystem::path> save;
    std::optional<std::filesystem::path> exportFile;  // .stl, .obj or .ply
    std::optional<std::filesystem::path> heightmap;   // .png or .pgm, with a .json beside it
    std::int32_t baseDepth = 200;  // units from the lowest surface point to the base
    std::optional<SeaSweep> sweep;
    bool info = false;
    std::uint8_t mode = 0;                   // render::DrawMode: outlined, filled, rendered
    std::int16_t width = 640, height = 480;  // the picture's size in pixels, 1..32767 each
    bool printerColors = false;
    std::optional<std::filesystem::path> output;  // .bmp, .png, .svg or .pdf
    std::optional<std::filesystem::path> trace;   // "-" for standard output
    bool time = false;                            // stage times to standard error at the end
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. On a wrong or out-of-range option returns nothing
// and sets error to a sentence naming the option and what it accepts.
std::optional<CliOptions> ParseOptions(std::span<const std::string> args, std::string& error);

// The --help text.
std::string HelpText();

// The file's extension with its dot, in lower case: ".png" for "Flood.PNG".
std::string LowerExtension(const std::filesystem::path& file);

// Every option name the parser knows, long forms and short forms alike.
std::vector<std::string_view> OptionNames();

}  // namespace cli

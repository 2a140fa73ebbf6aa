/*
 * Builds each description as separate pieces and joins them into text only at the end.
 * LandscapePieces gathers the landscape's facts, ExportPieces adds the units and options to them,
 * and Text puts in the separators. Because the pieces stay apart until then, a line that is too
 * long can lose one and be joined again.
 */
#include "cli/description.h"

#include <vector>

#include "export/decimal.h"
#include "release/release.h"

namespace cli {
namespace {

// A description in the pieces that a shorter one drops whole:
//   "Varnello" VERSION " landscape" SOURCE ": " FACTS UNITS "; " SHAPING
// with the facts and the shaping options each a list joined by commas.
struct Pieces {
    std::string version;  // " 3.0.0"
    std::string landscape = " landscape";
    std::string source;              // " from a file" for a loaded landscape
    std::vector<std::string> facts;  // "plys 7", "seed 42", "sea level 400"
    std::string units;               // "; units mm" when they are millimetres
    std::vector<std::string> shaping;
};

// Version, landscape, source and units carry their own leading space or separator, so an emptied
// piece leaves no stray punctuation behind.
std::string Text(const Pieces& pieces) {
    std::string text = "Varnello" + pieces.version + pieces.landscape + pieces.source + ":";
    for (std::size_t k = 0; k < pieces.facts.size(); ++k) {
        text += (k == 0 ? " " : ", ") + pieces.facts[k];
    }
    text += pieces.units;
    for (std::size_t k = 0; k < pieces.shaping.size(); ++k) {
        text += (k == 0 ? "; " : ", ") + pieces.shaping[k];
    }
    return text;
}

Pieces LandscapePieces(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel) {
    Pieces pieces;
    pieces.version = " " + std::string(release::Version);
    // A missing seed alone marks a loaded landscape; the origin's roughness and sea level are then
    // ignored.
    if (!origin.seed) pieces.source = " from a file";
    pieces.facts.push_back("plys " + std::to_string(plys));
    if (origin.seed) {
        pieces.facts.push_back("seed " + std::to_string(*origin.seed));
        if (origin.roughness) {
            pieces.facts.push_back("roughness " + exporter::Decimal(*origin.roughness));
        }
        if (origin.seaLevel != seaLevel) {
            // The shaping level joins the last fact, seed or roughness, so the two are later
            // dropped together: "seed 42, roughness 2.5 at sea level 100, drawn at sea level 600".
            pieces.facts.back() += " at sea level " + std::to_string(origin.seaLevel);
            pieces.facts.push_back("drawn at sea level " + std::to_string(seaLevel));
            return pieces;
        }
    }
    pieces.facts.push_back("sea level " + std::to_string(seaLevel));
    return pieces;
}

Pieces ExportPieces(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel,
                    const ExportShaping& shaping) {
    Pieces pieces = LandscapePieces(origin, plys, seaLevel);
    // Kept out of the shaping list, so the units outlast a dropped scale-to.
    if (shaping.scaleTo) pieces.units = "; units mm";
    std::vector<std::string>& options = pieces.shaping;
    // The order matters: DropOne takes options from the back, so scale-to goes first and refine
    // last.
    if (shaping.refine > 0) options.push_back("refine " + std::to_string(shaping.refine));
    if (shaping.heightmapSize) {
        options.push_back("heightmap-size " + std::to_string(*shaping.heightmapSize));
    }
    if (shaping.zScale) options.push_back("z-scale " + exporter::Decimal(*shaping.zScale));
    if (shaping.scaleTo) options.push_back("scale-to " + exporter::Decimal(*shaping.scaleTo));
    return pieces;
}

// Drops the piece that says least of those left; false when only the depth and the units are.
bool DropOne(Pieces& pieces) {
    if (!pieces.landscape.empty()) {
        pieces.landscape.clear();
    } else if (!pieces.version.empty()) {
        pieces.version.clear();
    } else if (!pieces.shaping.empty()) {
        pieces.shaping.pop_back();
    } else if (pieces.facts.size() > 1) {
        // The first fact is the depth, which must stay.
        pieces.facts.pop_back();
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string Software() { return "varnello-cli " + std::string(release::Version); }

std::string Describe(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel) {
    return Text(LandscapePieces(origin, plys, seaLevel));
}

std::string DescribeExport(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel,
                           const ExportShaping& shaping) {
    return Text(ExportPieces(origin, plys, seaLevel, shaping));
}

std::string DescribeExportWithin(std::size_t bytes, const LandscapeOrigin& origin,
                                 std::uint8_t plys, std::uint16_t seaLevel,
                                 const ExportShaping& shaping) {
    Pieces pieces = ExportPieces(origin, plys, seaLevel, shaping);
    // For 80 bytes, the header's refine 3 example shrinks from 101 to 91 without "landscape", 85
    // without the version and 71 without scale-to, then stops. The result can still exceed a very
    // small limit: "Varnello: plys 8" takes 16 bytes and loses nothing more.
    while (Text(pieces).size() > bytes && DropOne(pieces)) {}
    return Text(pieces);
}

}  // namespace cli

#include "cli/description.h"

#include "export/decimal.h"
#include "release/release.h"

namespace cli {

std::string Software() { return "varnello-cli " + std::string(release::Version); }

std::string Describe(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel) {
    std::string text = "Varnello " + std::string(release::Version) + " landscape";
    if (!origin.seed) text += " from a file";
    text += ": plys " + std::to_string(plys);
    if (origin.seed) {
        text += ", seed " + std::to_string(*origin.seed);
        if (origin.roughness) text += ", roughness " + exporter::Decimal(*origin.roughness);
        if (origin.seaLevel != seaLevel) {
            return text + " at sea level " + std::to_string(origin.seaLevel) +
                   ", drawn at sea level " + std::to_string(seaLevel);
        }
    }
    return text + ", sea level " + std::to_string(seaLevel);
}

std::string DescribeExport(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel,
                           const ExportShaping& shaping) {
    std::string text = Describe(origin, plys, seaLevel);
    if (shaping.scaleTo) text += "; units mm";
    std::string options;
    const auto add = [&options](const std::string& option) {
        options += (options.empty() ? "; " : ", ") + option;
    };
    if (shaping.refine > 0) add("refine " + std::to_string(shaping.refine));
    if (shaping.heightmapSize) add("heightmap-size " + std::to_string(*shaping.heightmapSize));
    if (shaping.zScale) add("z-scale " + exporter::Decimal(*shaping.zScale));
    if (shaping.scaleTo) add("scale-to " + exporter::Decimal(*shaping.scaleTo));
    return text + options;
}

}  // namespace cli

#include "cli/description.h"

#include "release/release.h"

namespace cli {

std::string Software() { return "varnello-cli " + std::string(release::Version); }

std::string Describe(const LandscapeOrigin& origin, std::uint8_t plys, std::uint16_t seaLevel) {
    std::string text = "Varnello " + std::string(release::Version) + " landscape";
    if (!origin.seed) text += " from a file";
    text += ": plys " + std::to_string(plys);
    if (origin.seed) {
        text += ", seed " + std::to_string(*origin.seed);
        if (origin.seaLevel != seaLevel) {
            return text + " at sea level " + std::to_string(origin.seaLevel) +
                   ", drawn at sea level " + std::to_string(seaLevel);
        }
    }
    return text + ", sea level " + std::to_string(seaLevel);
}

}  // namespace cli

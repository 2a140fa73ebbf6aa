/*
 * Turns the -o name into the list of pictures to draw. FindConversion is the one parser of a sweep
 * pattern: the check uses its message, and SweepFileName uses the position, width and padding it
 * finds. Filling ignores that message, so for a sweep CheckSweep must have passed before
 * PicturesOf is called.
 */
#include "cli/sweep.h"

#include <cctype>

namespace cli {
namespace {

// Where the one integer conversion of a pattern sits, and how it pads.
struct Conversion {
    std::size_t at = 0;      // index of its %
    std::size_t length = 0;  // characters from % to d
    std::size_t width = 0;
    char pad = ' ';
};

// Finds the conversion, or says why the pattern has not exactly one and nothing else.
std::string FindConversion(std::string_view pattern, Conversion& found) {
    std::size_t conversions = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] != '%') continue;
        Conversion c{k, 1, 0, ' '};
        if (k + c.length < pattern.size() && pattern[k + c.length] == '0') c.pad = '0', ++c.length;
        // At most two width digits are read after the zero flag, so %123d stops at the 3 and is
        // refused. %04d gives pad '0', width 4 and length 4.
        for (int digits = 0; digits < 2 && k + c.length < pattern.size() &&
                             std::isdigit(static_cast<unsigned char>(pattern[k + c.length]));
             ++digits) {
            c.width = c.width * 10 + static_cast<std::size_t>(pattern[k + c.length] - '0');
            ++c.length;
        }
        // This refuses %% as well: a pattern has no way to write a literal percent sign.
        if (k + c.length >= pattern.size() || pattern[k + c.length] != 'd') {
            return "has a % directive other than %d, %Nd or %0Nd";
        }
        ++c.length;
        found = c;
        ++conversions;
        // The loop's own increment adds the last step, landing just after the d.
        k += c.length - 1;
    }
    if (conversions == 0) return "has no %d for the sea level";
    if (conversions > 1) return "has more than one %d";
    return {};
}

}  // namespace

bool CheckSweepPattern(std::string_view pattern, CliFailure& failure) {
    Conversion ignored;
    const std::string fault = FindConversion(pattern, ignored);
    if (fault.empty()) return true;
    return Refuse(failure, "option -o: the pattern '" + std::string(pattern) + "' " + fault);
}

bool CheckSweep(const CliOptions& options, CliFailure& failure) {
    if (!options.sweep) return true;
    if (!options.output) {
        return Refuse(failure,
                      "option --sweep needs -o PATTERN to name its pictures (e.g. flood-%04d.png)");
    }
    return CheckSweepPattern(options.output->string(), failure);
}

std::string SweepFileName(std::string_view pattern, std::uint16_t seaLevel) {
    Conversion c;
    FindConversion(pattern, c);
    std::string number = std::to_string(seaLevel);
    // The width is a minimum: with %04d, level 50 becomes 0050 and 12345 keeps all its digits.
    if (number.size() < c.width) number.insert(0, c.width - number.size(), c.pad);
    return std::string(pattern.substr(0, c.at)) + number +
           std::string(pattern.substr(c.at + c.length));
}

std::vector<SweepPicture> SweepPictures(const SeaSweep& sweep, std::string_view pattern) {
    std::vector<SweepPicture> pictures;
    // The counter is wider than a sea level, so a step beyond 65535 passes the end instead of
    // wrapping to a low level. The step must not be zero, or the loop would not end. From 0 to 10
    // by 4 gives 0, 4 and 8.
    for (std::uint32_t level = sweep.from; level <= sweep.to; level += sweep.step) {
        const auto seaLevel = static_cast<std::uint16_t>(level);
        pictures.push_back({SweepFileName(pattern, seaLevel), seaLevel});
    }
    return pictures;
}

std::vector<SweepPicture> PicturesOf(const CliOptions& options) {
    // Reading output without a test relies on CheckSweep, which refuses a sweep that has no -o.
    if (options.sweep) return SweepPictures(*options.sweep, options.output->string());
    if (options.output) return {{*options.output, options.seaLevel}};
    return {};
}

}  // namespace cli

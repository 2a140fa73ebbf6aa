/*
 * Builds the values that options take. Each builder pairs the wording of what is accepted with a
 * function that parses the text, stores it in CliOptions and returns false for text it refuses,
 * and adds what completion needs. Bounds and member pointers are captured by value, so the
 * functions outlive the builder's call. The wording and the check come from the same bounds or
 * names, which keeps them in step.
 */
#include "cli/option_values.h"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <utility>

#include "cli/sentence_list.h"
#include "export/decimal.h"

namespace cli {
namespace {

// Decimal digits alone, in low..high: "7x", "-1", "+1" and "" are none.
std::optional<std::uint64_t> ReadWhole(std::string_view text, std::uint64_t low,
                                       std::uint64_t high) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so ptr short of end means trailing
    // text: "7x" stops at the x. A number too large for 64 bits sets ec, and is refused before its
    // value is compared.
    if (ec != std::errc{} || ptr != end || text.empty() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

template <typename Number>
std::string Range(Number low, Number high) {
    if constexpr (std::is_floating_point_v<Number>) {
        return exporter::Decimal(low) + " to " + exporter::Decimal(high);
    } else {
        return std::to_string(low) + " to " + std::to_string(high);
    }
}

// Splits text at its first separator; none when it has none.
std::optional<std::pair<std::string_view, std::string_view>> Split(std::string_view text,
                                                                   char separator) {
    // Later separators stay in the second part: "1:2:3" gives "1" and "2:3".
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

// The completion of a value that is typed out.
ValueCompletion Typed() { return {ValueKind::Typed, {}, {}}; }

}  // namespace

OptionValue WholeNumber(std::uint64_t low, std::uint64_t high,
                        std::function<void(CliOptions&, std::uint64_t)> store) {
    return {Range(low, high), "a whole number from " + Range(low, high),
            [low, high, store = std::move(store)](CliOptions& options, std::string_view text) {
                const std::optional<std::uint64_t> value = ReadWhole(text, low, high);
                // The store function runs only for a number within the range, so it may narrow the
                // value to any type that holds high.
                if (value) store(options, *value);
                return value.has_value();
            },
            Typed()};
}

OptionValue Number(std::optional<double> CliOptions::*field, double low, double high,
                   std::string_view noun) {
    return {Range(low, high), std::string(noun) + " from " + Range(low, high),
            [field, low, high](CliOptions& options, std::string_view text) {
                double value = 0;
                const char* end = text.data() + text.size();
                // from_chars also reads exponents, "inf" and "nan", so "1e2" is taken as 100 if
                // the range allows it. A leading plus sign is refused.
                const auto [ptr, ec] = std::from_chars(text.data(), end, value);
                // Written so that a NaN, which compares false with everything, is refused.
                if (ec != std::errc{} || ptr != end || text.empty() ||
                    !(value >= low && value <= high)) {
                    return false;
                }
                options.*field = value;
                return true;
            },
            Typed()};
}

OptionValue SizeInPixels(std::int16_t CliOptions::*width, std::int16_t CliOptions::*height,
                         std::uint64_t low, std::uint64_t high) {
    const OptionValue across = WholeNumber(width, low, high);
    const OptionValue down = WholeNumber(height, low, high);
    return {across.range, "a size WxH with each side from " + across.range,
            [across, down](CliOptions& options, std::string_view text) {
                const auto sides = Split(text, 'x');
                return sides && across.apply(options, sides->first) &&
                       down.apply(options, sides->second);
            },
            Typed()};
}

OptionValue SeaLevelSweep(std::optional<SeaSweep> CliOptions::*field, std::uint16_t low,
                          std::uint16_t high) {
    return {Range(low, high),
            "three whole numbers FROM:TO:STEP, sea levels " + Range(low, high) +
                " with FROM not above TO and a STEP from 1 to " + std::to_string(high),
            [=](CliOptions& options, std::string_view text) {
                const auto first = Split(text, ':');
                // Splitting the rest again gives the three parts: "0:100:10" becomes "0" and
                // "100:10", then "100" and "10". A fourth part would stay in the last one, "10:5",
                // which ReadWhole refuses for its colon.
                const auto second = first ? Split(first->second, ':') : std::nullopt;
                if (!second) return false;
                const auto from = ReadWhole(first->first, low, high);
                const auto to = ReadWhole(second->first, low, high);
                // Starting at 1 keeps a zero step out, with which a sweep would never advance.
                const auto step = ReadWhole(second->second, 1, high);
                // Equal ends pass, so "40:40:5" is a sweep of the single level 40. Nothing is
                // stored unless all three numbers are good.
                if (!from || !to || !step || *from > *to) return false;
                // The casts lose nothing, since ReadWhole held each number to high, itself a
                // 16-bit value.
                options.*field =
                    SeaSweep{static_cast<std::uint16_t>(*from), static_cast<std::uint16_t>(*to),
                             static_cast<std::uint16_t>(*step)};
                return true;
            },
            Typed()};
}

// The caller gets the position of the name, not its text: with the names "a", "b" and "c", "b"
// stores 1. The order of names must therefore match what storeIndex makes of the index. The names
// are views, so their characters must outlive the returned value.
OptionValue OneOf(std::vector<std::string_view> names,
                  std::function<void(CliOptions&, std::size_t)> storeIndex) {
    const std::string list = ListInSentence(names);
    // Copies the names for completion before the function below takes them by move; the other way
    // round completion would be left with an emptied list.
    ValueCompletion completion = {ValueKind::Name, names, {}};
    return {list, list,
            [names = std::move(names), storeIndex = std::move(storeIndex)](CliOptions& options,
                                                                           std::string_view text) {
                // The match is exact, letter case included.
                const auto found = std::ranges::find(names, text);
                if (found == names.end()) return false;
                storeIndex(options, static_cast<std::size_t>(found - names.begin()));
                return true;
            },
            std::move(completion)};
}

// Takes any text but an empty one. The extensions serve completion alone and are not checked here,
// so a caller that needs one of them has to look at the stored path itself.
OptionValue FileName(std::optional<std::filesystem::path> CliOptions::*field, std::string accepts,
                     std::vector<std::string_view> extensions) {
    return {{},
            std::move(accepts),
            [field](CliOptions& options, std::string_view text) {
                if (text.empty()) return false;
                options.*field = std::filesystem::path(text);
                return true;
            },
            {ValueKind::File, {}, std::move(extensions)},
            Repeat::Refused};
}

OptionValue OutputFile(std::optional<std::filesystem::path> CliOptions::*field, OutputKind kind) {
    std::vector<std::string_view> extensions;
    // The views point into the constant name table behind NameOf, so they stay valid after this
    // function returns.
    for (const FileFormat format : FormatsOf(kind)) extensions.push_back(NameOf(format));
    OptionValue value = FileName(field,
                                 "a file name ending in " + ListFormats(FormatsOf(kind), ".") +
                                     ", or any name with --format",
                                 std::move(extensions));
    // FileName leaves the range empty; here it becomes the list of extensions.
    value.range = ListFormats(FormatsOf(kind), ".");
    return value;
}

OptionValue Flag(bool CliOptions::*field) {
    return {{},
            {},
            [field](CliOptions& options, std::string_view) {
                // The text is ignored, and the flag is only ever set, so giving it twice has the
                // same effect as once.
                options.*field = true;
                return true;
            },
            {ValueKind::None, {}, {}}};
}

}  // namespace cli

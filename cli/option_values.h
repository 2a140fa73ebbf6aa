#pragma once
// The kinds of value varnello-cli's options take. Each is made once from its range or its names
// and gives everything the command line says of it: the range the help shows, what a refused
// value is told the option accepts, the parse that holds a value to that range, and what a shell
// offers to complete it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/formats.h"

namespace cli {

// What a value is to a shell completing it.
enum class ValueKind : std::uint8_t {
    None,   // a flag takes no value
    Typed,  // a number, a size or a sweep: typed out, nothing to offer
    Name,   // one of a list of names
    File,   // a file name, or "-" for standard input or output
};

// What a shell offers for the value.
struct ValueCompletion {
    ValueKind kind;
    std::vector<std::string_view> names;       // a Name's names, in the order of the help
    std::vector<std::string_view> extensions;  // a File's endings to offer, without dots; none: any
};

// What a second use of an option does.
enum class Repeat : std::uint8_t {
    LastCounts,  // a setting: the last value holds
    Refused,     // a file: one of the two would go unwritten, or unread, without a word
};

struct OptionValue {
    std::string range;    // what the help writes for the "{}" of its text: "1 to 8"
    std::string accepts;  // what a refusal says after "is not": "a whole number from 1 to 8"
    // Stores the value in the options; false for a value the option does not accept.
    std::function<bool(CliOptions&, std::string_view value)> apply;
    ValueCompletion completion;
    Repeat repeat = Repeat::LastCounts;
};

// The type an option's field holds its value in: T for a field of T or of std::optional<T>.
template <typename Field>
struct StoredIn {
    using Type = Field;
};
template <typename T>
struct StoredIn<std::optional<T>> {
    using Type = T;
};
template <typename Field>
using StoredType = typename StoredIn<Field>::Type;

// A whole number from low to high, written in decimal digits alone, handed to store.
OptionValue WholeNumber(std::uint64_t low, std::uint64_t high,
                        std::function<void(CliOptions&, std::uint64_t)> store);

// A whole number from low to high into an integer field, or an optional one, that holds them all.
template <typename Field>
OptionValue WholeNumber(Field CliOptions::*field, std::uint64_t low, std::uint64_t high) {
    using Int = StoredType<Field>;
    if (high > std::uint64_t{std::numeric_limits<Int>::max()}) {
        throw std::logic_error("an option's range ends past what its field holds");
    }
    return WholeNumber(low, high, [field](CliOptions& options, std::uint64_t value) {
        options.*field = static_cast<Int>(value);
    });
}

// A real number such as "120" or "0.5" from low to high, read the same in every locale; the noun
// says what it counts, as in "a number of millimetres".
OptionValue Number(std::optional<double> CliOptions::*field, double low, double high,
                   std::string_view noun = "a number");

// "WxH", each side a whole number from low to high.
OptionValue SizeInPixels(std::int16_t CliOptions::*width, std::int16_t CliOptions::*height,
                         std::uint64_t low, std::uint64_t high);

// "FROM:TO:STEP": sea levels from low to high with FROM not above TO, and a STEP from 1 to high.
OptionValue SeaLevelSweep(std::optional<SeaSweep> CliOptions::*field, std::uint16_t low,
                          std::uint16_t high);

// A name that an option takes, and what it stands for.
template <typename T>
struct Named {
    std::string_view name;
    T value;
};

// One of the names, written exactly so, listed in this order in the help and the refusal;
// storeIndex is handed the place of the one given.
OptionValue OneOf(std::vector<std::string_view> names,
                  std::function<void(CliOptions&, std::size_t)> storeIndex);

// One of the choices' names, its value into the field.
template <typename Field>
OptionValue OneOf(Field CliOptions::*field, std::vector<Named<StoredType<Field>>> choices) {
    std::vector<std::string_view> names;
    for (const auto& choice : choices) names.push_back(choice.name);
    return OneOf(std::move(names), [field, choices](CliOptions& options, std::size_t k) {
        options.*field = choices[k].value;
    });
}

// Any file name but an empty one, given once, "-" standing for standard input or output; accepts
// is what the refusal of an empty one says it is not. Completion offers the files that end in
// one of the extensions, any file for none.
OptionValue FileName(std::optional<std::filesystem::path> CliOptions::*field, std::string accepts,
                     std::vector<std::string_view> extensions);

// The file of an output of this kind, whose name ends in the extension of one of its formats or
// goes with --format, which then settles its format. Its range is the list of extensions.
OptionValue OutputFile(std::optional<std::filesystem::path> CliOptions::*field, OutputKind kind);

// No value at all: the option sets its flag.
OptionValue Flag(bool CliOptions::*field);

}  // namespace cli

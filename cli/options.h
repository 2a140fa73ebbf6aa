#pragma once
// The command line of varnello-cli, parsed into plain settings. Every option is one row of a
// table, its value made from its range or its names (cli/option_values.h), and that one row
// writes its help line, parses it, words its refusal and tells the shell completions what to
// offer, so none of them can drift apart.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/failure.h"
#include "cli/option_values.h"

namespace cli {

// One option, all of it: its names, its help line, and its value with the range the help shows,
// the parse that holds it to that range, and what completion offers for it.
struct OptionRow {
    std::string_view name;       // long form, with its dashes
    std::string_view shortName;  // short form or empty
    std::string_view valueName;  // empty for a flag
    std::string help;            // "{}" stands for the value's range
    OptionValue value;
};

// The options in the order the help lists them.
const std::vector<OptionRow>& OptionTable();

// The row's help with the range of its value in place of its "{}".
std::string HelpLine(const OptionRow& row);

// The options of the arguments after the program name, the format of each output settled. A
// wrong or out-of-range option fails with a sentence naming the option and what it accepts, and
// the usage exit status.
Result<CliOptions> ParseOptions(std::span<const std::string> args);

// The --help text.
std::string HelpText();

// Every option name the parser knows, long forms and short forms alike.
std::vector<std::string_view> OptionNames();

}  // namespace cli

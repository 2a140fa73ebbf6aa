#pragma once
// The command line of varnello-cli, parsed into plain settings. Every option is one row of a
// table, its value made from its range or its names (cli/option_values.h), and that one row
// writes its help line, parses it and words its refusal, so none of them can drift apart.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/failure.h"

namespace cli {

// Parses the arguments after the program name into options and settles the format of each
// output. A wrong or out-of-range option fails with a sentence naming the option and what it
// accepts, and the usage exit status.
bool ParseOptions(std::span<const std::string> args, CliOptions& options, CliFailure& failure);

// The --help text.
std::string HelpText();

// Every option name the parser knows, long forms and short forms alike.
std::vector<std::string_view> OptionNames();

}  // namespace cli

#pragma once
// varnello-cli as a function, so tests run it in-process.

#include <ostream>
#include <span>
#include <string>

#include "cli/exit_codes.h"

namespace cli {

// Runs the command line (the arguments after the program name); returns the exit status.
int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace cli

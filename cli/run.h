#pragma once
// varnello-cli as a function, so tests run it in-process.

#include <ostream>
#include <span>
#include <string>

namespace cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitIoError = 1;
inline constexpr int ExitUsage = 2;

// Runs the command line (the arguments after the program name); returns the exit status.
int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace cli

#pragma once
// The exit statuses of varnello-cli.

namespace cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitIoError = 1;  // a file could not be read or written, or memory ran out
inline constexpr int ExitUsage = 2;    // a wrong option

}  // namespace cli

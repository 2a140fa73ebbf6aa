#pragma once
// Why a step of varnello-cli failed. Every step that can fail returns false and fills one of
// these; the run then prints the reason after the program's name and ends with the exit status.

#include <string>
#include <utility>

#include "cli/exit_codes.h"

namespace cli {

struct CliFailure {
    // A whole sentence for the user that names the option or the file and what is wrong:
    // "cannot write flood.png: Permission denied".
    std::string reason;
    int exitCode = ExitIoError;
};

// Fails a check of the command line: the reason, with the usage status. Always false, for the
// check to return.
inline bool Refuse(CliFailure& failure, std::string reason) {
    failure = {std::move(reason), ExitUsage};
    return false;
}

}  // namespace cli

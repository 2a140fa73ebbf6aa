#pragma once
// varnello-cli run in-process, with what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli/run.h"

namespace test_support {

struct CliResult {
    int status;
    std::string out, err;
};

inline CliResult RunCliWith(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace test_support

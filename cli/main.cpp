/*
 * Hands the arguments after the program name to RunCli and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/run.h"
#include "cli/standard_output.h"

int main(int argc, char** argv) {
    cli::StandardOutput out;
    const std::vector<std::string> args(argv + 1, argv + argc);
    return cli::RunCli(args, out, std::cerr);
}

/*
 * Hands the arguments after the program name to RunTool and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/manpage/tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return manpage::RunTool(args, std::cerr);
}

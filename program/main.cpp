// The program: --help and --version are answered before the application is made, so they need
// no display; otherwise the application, its windows and the event loop (ui/program.h).

#include <iostream>
#include <string>
#include <vector>

#include "ui/command_line.h"
#include "ui/program.h"

int main(int argc, char** argv) {
    if (const auto answer = ui::ConsoleAnswer(std::vector<std::string>(argv + 1, argv + argc))) {
        std::cout << *answer;
        return std::cout.flush() ? 0 : 1;
    }
    ui::Program program(argc, argv);
    return program.Run();
}

// varnello-cli on a terminal: its standard error a pseudo-terminal, as a user at a shell has it.
// A long export shows one bar over its stages there, as a big picture shows its drawing; short
// work shows none, and neither does a standard error that is no terminal (cli_test.cpp runs the
// same work in process without one).

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct TerminalRun {
    int status = -1;
    std::string screen;  // all the program wrote to the terminal
};

// Runs varnello-cli with args on a new pseudo-terminal and reads it until the program closes it.
TerminalRun OnTerminal(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    const std::string program = VARNELLO_CLI;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    TerminalRun run;
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) return run;
    char chunk[4096];
    // Once the program has ended, reading the terminal fails with EIO.
    for (;;) {
        const ssize_t n = ::read(terminal, chunk, sizeof chunk);
        if (n > 0) {
            run.screen.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(terminal);
    ::waitpid(pid, &run.status, 0);
    return run;
}

TEST(CliTerminal, LongWorkShowsItsBar) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "DIR/" is replaced by the test's folder
        const char* bar;                // the bar's label, or nothing for no bar
    };
    const Case cases[] = {
        {"a mesh refined by 4 levels: a million facets",
         {"--seed", "1", "--refine", "4", "--export", "DIR/m.stl"},
         "exporting"},
        {"a heightmap of 1025 x 1025 cells",
         {"--plys", "6", "--seed", "1", "--heightmap-size", "1025", "--heightmap", "DIR/h.r16"},
         "exporting"},
        {"a mesh and a heightmap under one bar",
         {"--seed", "1", "--refine", "4", "--export", "DIR/m.ply", "--heightmap", "DIR/h.png"},
         "exporting"},
        {"a picture of four million pixels",
         {"--seed", "1", "--size", "2000x2000", "-o", "DIR/p.bmp"},
         "drawing"},
        {"a small mesh: over before a bar would show",
         {"--seed", "1", "--export", "DIR/s.stl"},
         ""},
    };
    const test_support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (a.starts_with("DIR/")) a = (dir / a.substr(4)).string();
        }
        const TerminalRun run = OnTerminal(args);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.screen;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.screen;
        if (*c.bar == '\0') {
            EXPECT_EQ(run.screen, "");
            continue;
        }
        const std::string label = "\r" + std::string(c.bar) + " [";
        // The bar starts, moves through the work a percent or a few at a time and ends whole, on
        // one line that a new line ends (a terminal turns it into a carriage return and a line
        // feed).
        EXPECT_EQ(run.screen.find(label), 0u) << run.screen;
        std::size_t redrawn = 0;
        for (std::size_t at = run.screen.find(label); at != std::string::npos;
             at = run.screen.find(label, at + 1)) {
            ++redrawn;
        }
        EXPECT_GE(redrawn, 20u) << run.screen;
        EXPECT_NE(run.screen.find("[" + std::string(40, '#') + "] 100%\r\n"), std::string::npos)
            << run.screen;
        EXPECT_TRUE(run.screen.ends_with("\r\n")) << run.screen;
    }
}

}  // namespace

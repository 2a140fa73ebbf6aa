#pragma once
// The window program's command line: one optional argument, the depth of the first landscape or
// a landscape file to open in its place, and the two requests answered without a window. A
// leading "--" ends the options, so that the argument after it is taken as it stands.

#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ui {

// What --help, -h or --version as the first argument prints on standard output, or nothing when
// the arguments (after the program's name) ask for the window. The program calls this before it
// makes its application, so the answer needs no display.
std::optional<std::string> ConsoleAnswer(std::span<const std::string> arguments);

// The starting depth from the program's arguments (the program's name first): the first
// argument when it is a whole integer from 1 to 8, else 7. Further arguments are ignored.
std::int16_t CommandLinePlys(const QStringList& arguments);

// The landscape file to open in place of the first random landscape: the first argument when its
// name ends in .vn, in any letter case, else nothing. Further arguments are ignored.
QString CommandLineFile(const QStringList& arguments);

}  // namespace ui

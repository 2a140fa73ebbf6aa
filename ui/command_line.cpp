/*
 * Answers the help and version requests as text, and otherwise reads one operand as a depth or a
 * file name. ConsoleAnswer expects a list without the program's name, while the two QStringList
 * functions expect that name at index 0.
 */
#include "ui/command_line.h"

#include <string_view>

#include "release/release.h"
#include "terrain/grid.h"

namespace ui {
namespace {

constexpr std::string_view HelpText =
    "Usage: varnello [PLYS | FILE.vn]\n"
    "       varnello --help | --version\n"
    "Draw random fractal landscapes in a window.\n"
    "\n"
    "  PLYS          the depth of the first landscape, 1 to 8 (default 7)\n"
    "  FILE.vn       a landscape file to open in place of the first random landscape\n"
    "  -h, --help    show this help and exit\n"
    "  --version     show the version and the licence and exit\n"
    "\n"
    "-- before the argument takes it as it stands. Further arguments are ignored.\n";

// The one argument the program reads: the first, or the one after a leading "--".
QString FirstOperand(const QStringList& arguments) {
    // value() returns an empty string past the end of the list, so a missing operand or a lone
    // "--" ends in the default depth and no file.
    const qsizetype at = arguments.value(1) == QLatin1String("--") ? 2 : 1;
    return arguments.value(at);
}

}  // namespace

std::optional<std::string> ConsoleAnswer(std::span<const std::string> arguments) {
    if (arguments.empty()) return std::nullopt;
    if (arguments[0] == "--help" || arguments[0] == "-h") return std::string(HelpText);
    if (arguments[0] == "--version") return release::VersionText("varnello");
    return std::nullopt;
}

std::int16_t CommandLinePlys(const QStringList& arguments) {
    bool converted = false;
    const int value = FirstOperand(arguments).toInt(&converted);
    // The range is checked on the int, before narrowing: 65537 would otherwise wrap to 1 and pass
    // as a depth.
    return converted && value >= terrain::MinPlys && value <= terrain::MaxPlys
               ? static_cast<std::int16_t>(value)
               : terrain::DefaultPlys;
}

QString CommandLineFile(const QStringList& arguments) {
    const QString operand = FirstOperand(arguments);
    return operand.endsWith(QLatin1String(".vn"), Qt::CaseInsensitive) ? operand : QString();
}

}  // namespace ui

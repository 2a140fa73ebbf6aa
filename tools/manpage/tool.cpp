/*
 * Carries out one build step: read the source, parse it, render it and write the result. Each
 * stage runs only if the one before it succeeded, and the output is touched last, so an unreadable
 * or malformed source leaves an earlier page as it was. The helpers report failure through a
 * reason string, which RunTool puts into its message.
 */
#include "tools/manpage/tool.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "tools/manpage/man_page.h"

namespace manpage {
namespace {

constexpr std::string_view ToolName = "man-roff";

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& reason) {
    // Binary mode passes line ends through unchanged; ParsePage drops the carriage returns itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        reason = "read error";
        return std::nullopt;
    }
    return text;
}

// Writes beside the target and renames, so a failed build step leaves no half page behind.
bool WriteFile(const std::filesystem::path& file, const std::string& text, std::string& reason) {
    std::filesystem::path temporary = file;
    // Appended to the full name, so page.1 gives page.1.tmp in the same directory, where a rename
    // need not cross file systems.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            reason = std::strerror(errno);
            return false;
        }
        out << text;
        // Closing flushes the buffer, so a full disk may show up only here; the stream is tested
        // afterwards for that reason.
        out.close();
        if (!out) {
            reason = "write error";
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, file, renamed);
    if (renamed) {
        reason = renamed.message();
        // A separate error code keeps a failed clean-up from mattering: reason already holds the
        // cause of the failed rename.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace

int RunTool(std::span<const std::string> args, std::ostream& err) {
    if (args.size() != 3) {
        err << "usage: " << ToolName << " FOOTER SOURCE OUTPUT\n";
        return 2;
    }
    const std::string& footer = args[0];
    const std::filesystem::path source = args[1];
    const std::filesystem::path output = args[2];

    std::string reason;
    const std::optional<std::string> text = ReadFile(source, reason);
    if (!text) {
        err << ToolName << ": cannot read " << source.string() << ": " << reason << "\n";
        return 1;
    }
    ParseError error;
    const std::optional<Page> page = ParsePage(*text, error);
    if (!page) {
        err << source.string() << ":" << error.line << ": " << error.reason << "\n";
        return 1;
    }
    // The first line is a roff comment. It names the source without its directory, so the output
    // does not depend on where the tree lies.
    const std::string roff = ".\\\" Generated from " + source.filename().string() +
                             "; edit that file instead.\n" + RenderRoff(*page, footer);
    if (!WriteFile(output, roff, reason)) {
        err << ToolName << ": cannot write " << output.string() << ": " << reason << "\n";
        return 1;
    }
    return 0;
}

}  // namespace manpage

// The manual page of varnello-cli is written by hand in roff, so these checks hold it to the
// parser: every option the parser knows has an entry, the page names no option the parser does
// not know, an entry shows a value exactly when the option takes one, every option is written
// with minus signs that a reader can copy, and the exit statuses are the program's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/run.h"

namespace {

const std::string PageFile = VARNELLO_DOC_DIR "/varnello-cli.1.in";

// The page's source lines, without its comments.
std::vector<std::string> SourceLines() {
    std::ifstream in(PageFile);
    EXPECT_TRUE(in) << "cannot read " << PageFile;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(".\\\"")) lines.push_back(line);
    }
    return lines;
}

// The lines of one section: those after its .SH line up to the next.
std::vector<std::string> Section(const std::vector<std::string>& lines, std::string_view name) {
    const std::string heading = ".SH " + std::string(name);
    auto begin = std::ranges::find(lines, heading);
    if (begin == lines.end()) {
        ADD_FAILURE() << PageFile << " has no " << heading;
        return {};
    }
    ++begin;
    const auto end = std::find_if(begin, lines.end(),
                                  [](const std::string& line) { return line.starts_with(".SH"); });
    return {begin, end};
}

// The line's text as a reader sees it: the escapes for fonts, minus signs and the zero-width
// space resolved, and a macro's arguments joined as it shows them.
std::string Plain(std::string_view line) {
    std::string joined;
    if (line.starts_with('.')) {
        const std::size_t nameEnd = std::min(line.find(' '), line.size());
        const std::string_view macro = line.substr(1, nameEnd - 1);
        // .BR, .IB and their kin alternate fonts between arguments with no space between them.
        const bool alternating = macro.size() == 2;
        std::string_view rest = line.substr(nameEnd);
        while (!rest.empty()) {
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
            if (rest.empty()) break;
            std::size_t end = 0;
            if (rest.front() == '"') {
                end = std::min(rest.find('"', 1), rest.size());
                if (!joined.empty() && !alternating) joined += ' ';
                joined += rest.substr(1, end - 1);
                ++end;
            } else {
                end = std::min(rest.find(' '), rest.size());
                if (!joined.empty() && !alternating) joined += ' ';
                joined += rest.substr(0, end);
            }
            rest.remove_prefix(std::min(end, rest.size()));
        }
    } else {
        joined = line;
    }
    std::string text;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] != '\\' || i + 1 == joined.size()) {
            text += joined[i];
            continue;
        }
        const char escape = joined[++i];
        if (escape == 'f') {
            ++i;  // a font change: \fB, \fI, \fR or \fP
        } else if (escape == '-' || escape == 'e') {
            text += escape == '-' ? '-' : '\\';
        } else if (escape != '&') {
            text += '\\';
            text += escape;
        }
    }
    return text;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : std::string(text) + " ") {
        if (c == ' ' || c == ',') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool IsOptionWord(std::string_view word) {
    return word.size() >= 2 && word[0] == '-' &&
           (std::isalpha(static_cast<unsigned char>(word[1])) ||
            (word[1] == '-' && word.size() > 2));
}

// The terms of a section's entries: the line after each .TP.
std::vector<std::string> Terms(const std::vector<std::string>& section) {
    std::vector<std::string> terms;
    for (std::size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i] == ".TP") terms.push_back(Plain(section[i + 1]));
    }
    return terms;
}

// The option names of the OPTIONS entries, each with whether its entry shows a value after it.
std::map<std::string, bool> DocumentedOptions(const std::vector<std::string>& lines) {
    std::map<std::string, bool> options;
    for (const std::string& term : Terms(Section(lines, "OPTIONS"))) {
        const std::vector<std::string> words = Words(term);
        const bool showsValue =
            std::ranges::any_of(words, [](const std::string& w) { return !IsOptionWord(w); });
        for (const std::string& word : words) {
            if (IsOptionWord(word)) options[word] = showsValue;
        }
    }
    return options;
}

// Every option a reader meets anywhere on the page.
std::set<std::string> MentionedOptions(const std::vector<std::string>& lines) {
    std::set<std::string> mentioned;
    for (const std::string& line : lines) {
        for (std::string_view word : Words(Plain(line))) {
            // Words sit in brackets or end a sentence, and a value may follow after "=".
            word.remove_prefix(std::min(word.find_first_not_of("(["), word.size()));
            word = word.substr(0, word.find_first_of("=)].:;"));
            if (IsOptionWord(word)) mentioned.emplace(word);
        }
    }
    return mentioned;
}

TEST(CliManual, DocumentsEveryOptionOfTheParser) {
    const std::map<std::string, bool> documented = DocumentedOptions(SourceLines());
    for (const std::string_view name : cli::OptionNames()) {
        EXPECT_TRUE(documented.contains(std::string(name)))
            << "option " << name << " has no entry under OPTIONS in " << PageFile;
    }
}

TEST(CliManual, NamesNoOptionTheParserDoesNotKnow) {
    const std::vector<std::string> lines = SourceLines();
    const std::vector<std::string_view> known = cli::OptionNames();
    std::set<std::string> named = MentionedOptions(lines);
    for (const auto& [name, showsValue] : DocumentedOptions(lines)) named.insert(name);
    ASSERT_FALSE(named.empty()) << PageFile << " names no option at all";
    for (const std::string& name : named) {
        EXPECT_NE(std::ranges::find(known, name), known.end())
            << PageFile << " names option " << name << ", which varnello-cli does not know";
    }
}

TEST(CliManual, ShowsAValueExactlyForOptionsThatTakeOne) {
    // An option that takes a value cannot stand alone at the end of the line; a flag can.
    // Unknown names fail on their own above.
    const std::vector<std::string_view> known = cli::OptionNames();
    for (const auto& [name, showsValue] : DocumentedOptions(SourceLines())) {
        if (std::ranges::find(known, name) == known.end()) continue;
        SCOPED_TRACE(name);
        const std::vector<std::string> args = {name};
        const bool standsAlone = static_cast<bool>(cli::ParseOptions(args));
        EXPECT_EQ(showsValue, !standsAlone)
            << (showsValue ? "the entry shows a value, but the option is a flag"
                           : "the option takes a value, but the entry shows none");
    }
}

TEST(CliManual, WritesTheDashesOfOptionsAsMinusSigns) {
    // A bare "-" in roff is a hyphen, which may print as U+2010: an option copied from the page
    // would then not work. Only \- is the minus sign the shell needs.
    for (const std::string& line : SourceLines()) {
        if (line.starts_with('.') && line.find(' ') == std::string::npos) continue;
        std::string source = line;
        for (std::size_t at; (at = source.find("\\f")) != std::string::npos;) {
            source.erase(at, 3);
        }
        for (std::string_view word : Words(source)) {
            word.remove_prefix(std::min(word.find_first_not_of("([\""), word.size()));
            EXPECT_FALSE(IsOptionWord(word))
                << PageFile << " writes " << word << " with a hyphen; write it with \\- in:\n"
                << line;
        }
    }
}

TEST(CliManual, ListsTheProgramsExitStatuses) {
    const std::vector<std::string> listed = Terms(Section(SourceLines(), "EXIT STATUS"));
    const std::vector<std::string> statuses = {std::to_string(cli::ExitOk),
                                               std::to_string(cli::ExitIoError),
                                               std::to_string(cli::ExitUsage)};
    EXPECT_EQ(listed, statuses);
}

}  // namespace

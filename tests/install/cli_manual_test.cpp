// The manual page of varnello-cli is written by hand, so these checks hold it to the parser: every
// option the parser knows has an entry, the page names no option the parser does not know, an
// entry shows a value exactly when the option takes one, and the exit statuses are the program's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/run.h"
#include "tools/manpage/man_page.h"

namespace {

const std::string PageFile = VARNELLO_DOC_DIR "/varnello-cli.1.md";

manpage::Page LoadPage() {
    std::ifstream in(PageFile, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    manpage::ParseError error;
    std::optional<manpage::Page> page = manpage::ParsePage(text, error);
    if (!page) ADD_FAILURE() << PageFile << ":" << error.line << ": " << error.reason;
    return page.value_or(manpage::Page{});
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

// The option names of the OPTIONS entries, each with whether its entry shows a value after it.
std::map<std::string, bool> DocumentedOptions(const manpage::Page& page) {
    std::map<std::string, bool> options;
    const manpage::Section* section = manpage::FindSection(page, "OPTIONS");
    if (!section) return options;
    for (const manpage::Block& block : section->blocks) {
        if (block.kind != manpage::BlockKind::Definition) continue;
        const std::vector<std::string> words = Words(manpage::PlainText(block.term).value_or(""));
        const bool showsValue =
            std::ranges::any_of(words, [](const std::string& w) { return !IsOptionWord(w); });
        for (const std::string& word : words) {
            if (IsOptionWord(word)) options[word] = showsValue;
        }
    }
    return options;
}

// Every option a reader meets on the page, in prose as a long option, in examples in either form.
std::set<std::string> MentionedOptions(const manpage::Page& page) {
    std::set<std::string> mentioned;
    const auto add = [&](std::string_view text, bool code) {
        for (std::string_view word : Words(text)) {
            // Words sit in brackets or end a sentence, and a value may follow after "=".
            word.remove_prefix(std::min(word.find_first_not_of("(["), word.size()));
            word = word.substr(0, word.find_first_of("=)]."));
            if (IsOptionWord(word) && (code || word.starts_with("--"))) mentioned.emplace(word);
        }
    };
    for (const manpage::Section& section : page.sections) {
        for (const manpage::Block& block : section.blocks) {
            const bool code = block.kind == manpage::BlockKind::Code;
            add(manpage::PlainText(block.term).value_or(""), false);
            for (const std::string& line : block.lines) {
                add(code ? line : manpage::PlainText(line).value_or(""), code);
            }
        }
    }
    return mentioned;
}

TEST(CliManual, DocumentsEveryOptionOfTheParser) {
    const std::map<std::string, bool> documented = DocumentedOptions(LoadPage());
    for (const std::string_view name : cli::OptionNames()) {
        EXPECT_TRUE(documented.contains(std::string(name)))
            << "option " << name << " has no entry under OPTIONS in " << PageFile;
    }
}

TEST(CliManual, NamesNoOptionTheParserDoesNotKnow) {
    const manpage::Page page = LoadPage();
    const std::vector<std::string_view> known = cli::OptionNames();
    std::set<std::string> named = MentionedOptions(page);
    for (const auto& [name, showsValue] : DocumentedOptions(page)) named.insert(name);
    for (const std::string& name : named) {
        EXPECT_NE(std::ranges::find(known, name), known.end())
            << PageFile << " names option " << name << ", which varnello-cli does not know";
    }
}

TEST(CliManual, ShowsAValueExactlyForOptionsThatTakeOne) {
    // An option that takes a value cannot stand alone at the end of the line; a flag can.
    // Unknown names fail on their own above.
    const std::vector<std::string_view> known = cli::OptionNames();
    for (const auto& [name, showsValue] : DocumentedOptions(LoadPage())) {
        if (std::ranges::find(known, name) == known.end()) continue;
        SCOPED_TRACE(name);
        const std::vector<std::string> args = {name};
        cli::CliOptions parsed;
        cli::CliFailure failure;
        const bool standsAlone = cli::ParseOptions(args, parsed, failure);
        EXPECT_EQ(showsValue, !standsAlone)
            << (showsValue ? "the entry shows a value, but the option is a flag"
                           : "the option takes a value, but the entry shows none");
    }
}

TEST(CliManual, ListsTheProgramsExitStatuses) {
    const manpage::Page page = LoadPage();
    const manpage::Section* section = manpage::FindSection(page, "EXIT STATUS");
    ASSERT_NE(section, nullptr) << PageFile << " has no EXIT STATUS section";
    std::vector<std::string> listed;
    for (const manpage::Block& block : section->blocks) {
        if (block.kind == manpage::BlockKind::Definition) {
            listed.push_back(manpage::PlainText(block.term).value_or(""));
        }
    }
    const std::vector<std::string> statuses = {std::to_string(cli::ExitOk),
                                               std::to_string(cli::ExitIoError),
                                               std::to_string(cli::ExitUsage)};
    EXPECT_EQ(listed, statuses);
}

}  // namespace

// The shell completions the build writes, run as a user's shell runs them. The bash one is
// sourced into a real bash after bash-completion's own helpers, the words of a command line set
// as bash sets them, and the completion function's COMPREPLY compared with what it must offer
// among files made in a temporary folder. The zsh one must load into zsh's completion system,
// where zsh is installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string CompletionDir = VARNELLO_COMPLETION_DIR;
// Where Debian's bash-completion package keeps the helpers that completion scripts call, and
// where the shell's start-up sources them from.
const std::string BashCompletionHelpers = "/usr/share/bash-completion/bash_completion";
const std::string Zsh = "/usr/bin/zsh";

// Sources the helpers ($1) and the script ($2), goes into the folder ($3), sets the line ($4) and
// its words (the rest) as bash does before it calls a completion function, the cursor at the
// end, calls the function and prints COMPREPLY, one a line.
constexpr std::string_view BashDriver = R"(
source "$1" || exit 3
source "$2" || exit 3
cd "$3" || exit 3
COMP_LINE=$4
COMP_POINT=${#COMP_LINE}
shift 4
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_varnello_cli varnello-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

// The files among which the file options complete.
constexpr std::string_view Files[] = {"hills.vn",  "Old.VN",    "flood.png",
                                      "Map.PNG",   "view.svg",  "terrain.r16",
                                      "solid.stl", "notes.txt", "maps/deep.vn"};

// The words bash makes of a command line: split at spaces, each "=" a word of its own, as
// COMP_WORDBREAKS has it, and an empty word last after a space, which is then the one completed.
std::vector<std::string> CompletionWords(std::string_view line) {
    std::vector<std::string> words(1);
    for (const char c : line) {
        if (c == ' ' || c == '=') {
            if (!words.back().empty()) words.emplace_back();
            if (c == '=') {
                words.back() = "=";
                words.emplace_back();
            }
        } else {
            words.back() += c;
        }
    }
    // "--mode=" completes the "=" itself, as bash has it.
    if (line.ends_with('=')) words.pop_back();
    return words;
}

std::vector<std::string> SortedWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : std::string(text) + "\n") {
        if (c != ' ' && c != '\n') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    std::ranges::sort(words);
    return words;
}

// What the bash completion offers for the line, completed at its end in the folder, sorted.
std::vector<std::string> BashOffers(const std::filesystem::path& folder, std::string_view line) {
    std::vector<std::string> args = {"/bin/bash",
                                     "--norc",
                                     "--noprofile",
                                     "-c",
                                     std::string(BashDriver),
                                     "bash",
                                     BashCompletionHelpers,
                                     CompletionDir + "/bash/varnello-cli",
                                     folder.string(),
                                     std::string(line)};
    for (std::string& word : CompletionWords(line)) args.push_back(std::move(word));
    const test_support::ChildEnd end = test_support::RunChild(args);
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.err, "");
    return SortedWords(end.out);
}

class BashCompletion : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(BashCompletionHelpers))
            << "no " << BashCompletionHelpers << ": install bash-completion (scripts/setup.sh)";
        for (const std::string_view name : Files) {
            const std::filesystem::path file = folder_ / std::string(name);
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file).put('\n');
        }
    }

    test_support::TempDir folder_;
};

TEST_F(BashCompletion, OffersWhatTheWordBeforeTakes) {
    struct Case {
        std::string_view line;    // completed at its end
        std::string_view offers;  // in any order
    };
    constexpr Case cases[] = {
        {"varnello-cli --se", "--sea-level --seed"},           // the options that begin so
        {"varnello-cli -o", "-o"},                             // a short option
        {"varnello-cli --plys 5 --se", "--sea-level --seed"},  // after an option's value
        {"varnello-cli --info --se", "--sea-level --seed"},    // after a flag
        {"varnello-cli --mode ", "outlined filled rendered"},  // the names a value is one of
        {"varnello-cli --mode r", "rendered"},
        {"varnello-cli --mode=f", "filled"},  // a value after "="
        {"varnello-cli --mode=", "outlined filled rendered"},
        {"varnello-cli --format p", "pdf png ply pgm"},
        {"varnello-cli --plys ", ""},  // a number: nothing to offer, no files either
        {"varnello-cli --size ", ""},
        // Landscape files in either case of their ending, and the folder to go into.
        {"varnello-cli --load ", "hills.vn Old.VN maps"},
        {"varnello-cli --load maps/", "maps/deep.vn"},
        {"varnello-cli --save h", "hills.vn"},
        {"varnello-cli --load -", ""},                            // --load reads no standard input
        {"varnello-cli -o ", "flood.png Map.PNG view.svg maps"},  // pictures
        {"varnello-cli --output=", "flood.png Map.PNG view.svg maps"},
        {"varnello-cli -o -", "-"},                    // standard output
        {"varnello-cli --export ", "solid.stl maps"},  // meshes
        {"varnello-cli --export -", "-"},
        {"varnello-cli --heightmap ", "flood.png Map.PNG terrain.r16 maps"},
        // A trace takes any file.
        {"varnello-cli --trace ",
         "hills.vn Old.VN flood.png Map.PNG view.svg terrain.r16 solid.stl notes.txt maps"},
        {"varnello-cli --trace -", "-"},
        {"varnello-cli -- ", ""},  // nothing follows "--"
        {"varnello-cli -- --se", ""},
        {"varnello-cli --info=", ""},  // a flag takes no value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.line << "'");
        EXPECT_EQ(BashOffers(folder_.path(), c.line), SortedWords(c.offers));
    }
}

TEST_F(BashCompletion, OffersEveryOptionOfTheParser) {
    std::vector<std::string> names;
    for (const std::string_view name : cli::OptionNames()) names.emplace_back(name);
    std::ranges::sort(names);
    EXPECT_EQ(BashOffers(folder_.path(), "varnello-cli "), names);
    EXPECT_EQ(BashOffers(folder_.path(), "varnello-cli -"), names);
}

TEST_F(BashCompletion, OffersEveryNameOfEachValueThatIsOneOfThem) {
    for (const cli::OptionRow& row : cli::OptionTable()) {
        if (row.value.completion.kind != cli::ValueKind::Name) continue;
        SCOPED_TRACE(row.name);
        std::vector<std::string> names(row.value.completion.names.begin(),
                                       row.value.completion.names.end());
        std::ranges::sort(names);
        EXPECT_EQ(BashOffers(folder_.path(), "varnello-cli " + std::string(row.name) + " "), names);
    }
}

TEST(ZshCompletion, LoadsIntoTheCompletionSystem) {
    if (!std::filesystem::exists(Zsh)) GTEST_SKIP() << "no " << Zsh;
    // compinit finds the script by its #compdef line; autoload +X then reads its whole text, so
    // a syntax error fails here.
    const test_support::ChildEnd end =
        test_support::RunChild({Zsh, "-f", "-c",
                                "fpath=(\"$1\" $fpath); autoload -U compinit && compinit -u -D && "
                                "print -r -- $_comps[varnello-cli] && autoload +X _varnello-cli",
                                "zsh", CompletionDir + "/zsh"});
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.out, "_varnello-cli\n");
    EXPECT_EQ(end.err, "");
}

}  // namespace

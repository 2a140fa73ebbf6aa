// The shell completions the build writes, run as a user's shell runs them, each against the same
// table of command lines and among files made in a temporary folder. The bash one is sourced into
// a real bash after bash-completion's own helpers, the words of the line set as bash sets them,
// and the completion function's COMPREPLY read back. The zsh one completes in an interactive zsh
// on a pseudo-terminal, through compinit, _arguments and _files, with compadd wrapped to write
// down the matches it is given; where zsh is not installed, its cases are skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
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
const std::string ZshProgram = "/usr/bin/zsh";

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

// Starts an interactive zsh on a pseudo-terminal whose completion system reads the script in the
// folder $1, goes into the folder $2 and completes each line of the arguments after $3 there,
// printing on a line of its own the matches that compadd was given to add (not those it was
// only asked to filter), which it writes down in the file $3. A widget completes and then shows
// a numbered message, whose arrival tells that the completion has ended, without waiting on a
// clock.
constexpr std::string_view ZshDriver = R"zsh(
zmodload zsh/zpty || exit 3
local capture=$3
zpty shell zsh -f -i || exit 3
zpty -w shell "PS1=''; fpath=(${(q)1} \$fpath); autoload -U compinit && compinit -u -D && cd ${(q)2}"
zpty -w shell 'compadd() {
  if (( ${@[(I)-[OAD]]} )); then builtin compadd "$@"; return; fi
  local -a matches
  builtin compadd -O matches "$@"
  print -rl -- $matches >>'${(q)capture}'
  builtin compadd "$@"
}'
zpty -w shell 'n=0; offered() { zle complete-word; zle -M "offered $((++n));"; }'
zpty -w shell 'zle -N offered; bindkey "^T" offered'
local n=0 line out
for line in "${@[4,-1]}"; do
  : >|$capture
  zpty -w -n shell $'\C-u'"$line"$'\C-t'
  zpty -r shell out "*offered $((++n));*" || exit 3
  print -r -- ${(j: :)${(f)"$(<$capture)"}}
done
zpty -d shell
)zsh";

// The files among which the file options complete.
constexpr std::string_view Files[] = {"hills.vn",  "Old.VN",    "flood.png",
                                      "Map.PNG",   "view.svg",  "terrain.r16",
                                      "solid.stl", "notes.txt", "maps/deep.vn"};

enum class Shell : std::uint8_t { Bash, Zsh };

std::string NameOf(Shell shell) { return shell == Shell::Bash ? "Bash" : "Zsh"; }

// How GoogleTest names the shell in a failure.
void PrintTo(Shell shell, std::ostream* out) { *out << NameOf(shell); }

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

// The words of the text, sorted, each once.
std::vector<std::string> WordSet(std::string_view text) {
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
    words.erase(std::ranges::unique(words).begin(), words.end());
    return words;
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// What the shell offers for each line, completed at its end in the folder.
std::vector<std::vector<std::string>> Offers(Shell shell, const std::filesystem::path& folder,
                                             const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> offers;
    if (shell == Shell::Bash) {
        for (const std::string& line : lines) {
            std::vector<std::string> args = {"/bin/bash",
                                             "--norc",
                                             "--noprofile",
                                             "-c",
                                             std::string(BashDriver),
                                             "bash",
                                             BashCompletionHelpers,
                                             CompletionDir + "/bash/varnello-cli",
                                             folder.string(),
                                             line};
            for (std::string& word : CompletionWords(line)) args.push_back(std::move(word));
            const test_support::ChildEnd end = test_support::RunChild(args);
            EXPECT_EQ(end.exitCode, 0) << end.err;
            EXPECT_EQ(end.err, "");
            offers.push_back(WordSet(end.out));
        }
        return offers;
    }
    // A driver that stops hearing from its shell is ended instead of holding up the suite.
    const test_support::TempDir scratch;
    std::vector<std::string> args = {"/usr/bin/timeout",
                                     "60",
                                     ZshProgram,
                                     "-f",
                                     "-c",
                                     std::string(ZshDriver),
                                     "zsh",
                                     CompletionDir + "/zsh",
                                     folder.string(),
                                     (scratch.path() / "matches").string()};
    args.insert(args.end(), lines.begin(), lines.end());
    const test_support::ChildEnd end = test_support::RunChild(args);
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.err, "");
    for (const std::string& line : Lines(end.out)) offers.push_back(WordSet(line));
    offers.resize(lines.size());
    return offers;
}

class Completion : public testing::TestWithParam<Shell> {
protected:
    void SetUp() override {
        if (GetParam() == Shell::Bash) {
            ASSERT_TRUE(std::filesystem::exists(BashCompletionHelpers))
                << "no " << BashCompletionHelpers << ": install bash-completion (scripts/setup.sh)";
        } else if (!std::filesystem::exists(ZshProgram)) {
            GTEST_SKIP() << "no " << ZshProgram << " to complete in";
        }
        for (const std::string_view name : Files) {
            const std::filesystem::path file = folder_ / std::string(name);
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file).put('\n');
        }
    }

    std::vector<std::vector<std::string>> Offers(const std::vector<std::string>& lines) const {
        return ::Offers(GetParam(), folder_.path(), lines);
    }

    test_support::TempDir folder_;
};

TEST_P(Completion, OffersWhatTheWordBeforeTakes) {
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
        {"varnello-cli --save h", "hills.vn"},
        {"varnello-cli --load -", "-"},                           // standard input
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
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.emplace_back(c.line);
    const std::vector<std::vector<std::string>> offers = Offers(lines);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(testing::Message() << "'" << cases[k].line << "'");
        EXPECT_EQ(offers[k], WordSet(cases[k].offers));
    }
}

TEST_P(Completion, OffersEveryOptionOfTheParser) {
    std::string names;
    for (const std::string_view name : cli::OptionNames()) names.append(name).append(" ");
    for (const std::vector<std::string>& offered : Offers({"varnello-cli ", "varnello-cli -"})) {
        EXPECT_EQ(offered, WordSet(names));
    }
}

TEST_P(Completion, OffersEveryNameOfEachValueThatIsOneOfThem) {
    std::vector<std::string> lines, names;
    for (const cli::OptionRow& row : cli::OptionTable()) {
        if (row.value.completion.kind != cli::ValueKind::Name) continue;
        lines.push_back("varnello-cli " + std::string(row.name) + " ");
        names.emplace_back();
        for (const std::string_view name : row.value.completion.names) {
            names.back().append(name).append(" ");
        }
    }
    const std::vector<std::vector<std::string>> offers = Offers(lines);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k]);
        EXPECT_EQ(offers[k], WordSet(names[k]));
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, Completion, testing::Values(Shell::Bash, Shell::Zsh),
                         [](const testing::TestParamInfo<Shell>& shell) {
                             return NameOf(shell.param);
                         });

}  // namespace

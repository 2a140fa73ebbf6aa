// Writes varnello-cli's shell completions from its option table: FOLDER/bash/varnello-cli for
// bash-completion and FOLDER/zsh/_varnello-cli for zsh's completion system. The build runs it, so
// the scripts offer what the parser takes: every option, the names an option's value is one of,
// and for a file option the files ending in its formats' extensions, with folders to go into.
//
// Every name, value and extension goes into the scripts as a bare word, so each is held to
// letters, digits and a few marks first; a table entry that broke that would stop the build
// instead of writing a script that the shell reads otherwise.

#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "files/safe_file.h"

namespace {

using cli::OptionRow, cli::ValueCompletion, cli::ValueKind;

std::string_view Checked(std::string_view word) {
    constexpr std::string_view plain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.";
    if (word.empty() || word.find_first_not_of(plain) != std::string_view::npos) {
        throw std::invalid_argument("'" + std::string(word) +
                                    "' is not a plain word for a completion script");
    }
    return word;
}

std::string Joined(const std::vector<std::string_view>& words, std::string_view separator) {
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty()) text += separator;
        text += Checked(word);
    }
    return text;
}

// The option's names as a shell sees them: the short form first, where there is one.
std::vector<std::string_view> NamesOf(const OptionRow& row) {
    if (row.shortName.empty()) return {row.name};
    return {row.shortName, row.name};
}

// The lines of bash that complete the word after an option whose value is this, the current
// word in $cur.
std::string BashValue(const ValueCompletion& value) {
    const std::string indent(12, ' ');
    if (value.kind == ValueKind::Name) {
        return indent + "COMPREPLY=($(compgen -W '" + Joined(value.names, " ") +
               "' -- \"$cur\"))\n";
    }
    if (value.kind != ValueKind::File) return {};
    if (value.extensions.empty()) return indent + "_varnello_cli_files\n";
    return indent + "_varnello_cli_files '@(" + Joined(value.extensions, "|") + ")'\n";
}

std::string BashScript(const std::vector<OptionRow>& table) {
    // One case arm for each way of completing a value, naming every option that completes so,
    // in the order of the table.
    std::vector<std::string> arms;
    std::map<std::string, std::vector<std::string_view>> namesByArm;
    std::vector<std::string_view> everyName;
    for (const OptionRow& row : table) {
        for (const std::string_view name : NamesOf(row)) everyName.push_back(name);
        if (row.value.completion.kind == ValueKind::None) continue;
        const std::string arm = BashValue(row.value.completion);
        auto [place, added] = namesByArm.try_emplace(arm);
        if (added) arms.push_back(arm);
        for (const std::string_view name : NamesOf(row)) place->second.push_back(name);
    }
    std::string script =
        "# bash completion for varnello-cli                              -*- shell-script -*-\n"
        "# Written by the build from the program's option table.\n"
        "\n"
        "# Files ending in one of the extensions of the pattern $1, or any file without one, and\n"
        "# folders, both in lower and upper case as _filedir matches them; and \"-\", standard "
        "input\n"
        "# or output.\n"
        "_varnello_cli_files()\n"
        "{\n"
        "    if [[ $cur == - ]]; then\n"
        "        COMPREPLY=(-)\n"
        "    else\n"
        "        _filedir \"$@\"\n"
        "    fi\n"
        "}\n"
        "\n"
        "_varnello_cli()\n"
        "{\n"
        "    local cur prev words cword split\n"
        "    _init_completion -s || return\n"
        "\n"
        "    # \"--\" ends the options, and nothing may follow it.\n"
        "    local i\n"
        "    for ((i = 1; i < cword; i++)); do\n"
        "        [[ ${words[i]} == -- ]] && return\n"
        "    done\n"
        "\n"
        "    case $prev in\n";
    for (const std::string& arm : arms) {
        script += "        " + Joined(namesByArm[arm], " | ") + ")\n" + arm +
                  "            return\n"
                  "            ;;\n";
    }
    script += "    esac\n"
              "\n"
              "    # An option that takes no value was given one after \"=\".\n"
              "    $split && return\n"
              "\n"
              "    # The program takes nothing but options.\n"
              "    COMPREPLY=($(compgen -W '" +
              Joined(everyName, " ") +
              "' -- \"$cur\"))\n"
              "} &&\n"
              "    complete -F _varnello_cli varnello-cli\n";
    return script;
}

// The text for a place in an _arguments entry where the marks in `marks` stand for themselves
// only after a backslash, written inside the entry's single quotes.
std::string ZshEscaped(std::string_view text, std::string_view marks) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\'') {
            escaped += "'\\''";
            continue;
        }
        if (c == '\\' || marks.find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The message and the action of an _arguments entry for an option whose value is this.
std::string ZshValue(const OptionRow& row) {
    const ValueCompletion& value = row.value.completion;
    std::string message(row.valueName);
    if (value.kind == ValueKind::Typed && !row.value.range.empty()) {
        message += " (" + row.value.range + ")";
    }
    std::string action = " ";  // a message and nothing to offer
    if (value.kind == ValueKind::Name) action = "(" + Joined(value.names, " ") + ")";
    if (value.kind == ValueKind::File) {
        action = "_varnello-cli_files \"" + Joined(value.extensions, "|") + "\"";
    }
    return ":" + ZshEscaped(message, ":") + ":" + action;
}

std::string ZshScript(const std::vector<OptionRow>& table) {
    std::string script =
        "#compdef varnello-cli\n"
        "# zsh completion for varnello-cli, written by the build from the program's option table.\n"
        "\n"
        "# Files ending in one of the extensions of the alternation in the last argument, or any\n"
        "# file when that is empty, and folders; and - for standard input or output. The options\n"
        "# for compadd that _arguments puts before the last argument go on.\n"
        "_varnello-cli_files() {\n"
        "  local extensions=$argv[-1] ret=1\n"
        "  local -a glob\n"
        "  argv[-1]=()\n"
        "  if [[ $PREFIX == - ]]; then\n"
        "    compadd \"$@\" -- - && ret=0\n"
        "  fi\n"
        "  [[ -n $extensions ]] && glob=(-g \"*.(#i)($extensions)(-.)\")\n"
        "  _files \"$@\" $glob && ret=0\n"
        "  return ret\n"
        "}\n"
        "\n"
        "# -S: \"--\" ends the options, and the program takes nothing else.\n"
        "_arguments -S :";
    for (const OptionRow& row : table) {
        const bool takesValue = row.value.completion.kind != ValueKind::None;
        const std::string entry = "[" + ZshEscaped(cli::HelpLine(row), "[]") + "]" +
                                  (takesValue ? ZshValue(row) : "") + "'";
        // A long option's value follows it as the next word or after "=", a short one's only as
        // the next word. The short and the long form of one option exclude each other.
        const std::string longName = std::string(Checked(row.name)) + (takesValue ? "=" : "");
        script += " \\\n  ";
        if (row.shortName.empty()) {
            script += "'" + longName + entry;
        } else {
            const std::string shortName(Checked(row.shortName));
            script += "'(" + shortName + " " + std::string(row.name) + ")'{" + shortName + "," +
                      longName + "}'" + entry;
        }
    }
    return script + "\n";
}

void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    files::WriteError error;
    if (!files::WriteWhole(file, text, error)) {
        throw std::runtime_error("cannot write " + file.string() + ": " + error.Sentence());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        Write(folder / "bash" / "varnello-cli", BashScript(cli::OptionTable()));
        Write(folder / "zsh" / "_varnello-cli", ZshScript(cli::OptionTable()));
    } catch (const std::exception& failure) {
        std::cerr << argv[0] << ": " << failure.what() << '\n';
        return 1;
    }
    return 0;
}

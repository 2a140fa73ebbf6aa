// The README is written by hand, so these checks hold it to the build. Its map of the sources
// names every folder that makes a library or a program, each with exactly the folders its
// targets link in its CMakeLists.txt, and lists a folder above everything it links, so the
// dependencies point one way. It opens with a picture and then the two set-up commands, which CI
// runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path SourceDir = VARNELLO_SOURCE_DIR;
const fs::path ReadmeFile = SourceDir / "README.md";

// Folders that build on the libraries without being part of the map: the tests, the benchmarks,
// the fuzzer and the icon renderer of the data files.
const std::set<std::string> Unmapped = {"tests", "bench", "fuzz", "data"};

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << "cannot read " << file;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The fenced blocks of a Markdown text, each as its lines without the fences.
std::vector<std::vector<std::string>> FencedBlocks(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> blocks;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line.starts_with("```")) {
            inside = !inside;
            if (inside) blocks.emplace_back();
        } else if (inside) {
            blocks.back().push_back(line);
        }
    }
    return blocks;
}

// One line of the map: a folder, and the folders it links.
struct MapEntry {
    std::string folder;
    std::set<std::string> links;
};

// The map is the README's one fenced block whose every line reads "folder" or
// "folder -> folder, folder".
std::vector<MapEntry> ReadmeMap() {
    const std::regex entry(R"(([a-z_/]+)\s*(?:->\s*([a-z_/, ]+))?)");
    std::vector<std::vector<MapEntry>> maps;
    for (const std::vector<std::string>& block : FencedBlocks(Lines(Read(ReadmeFile)))) {
        std::vector<MapEntry> map;
        std::smatch match;
        for (const std::string& line : block) {
            if (!std::regex_match(line, match, entry)) break;
            MapEntry e{match[1], {}};
            std::string links = match[2];
            std::ranges::replace(links, ',', ' ');
            for (const std::string& link : Words(links)) e.links.insert(link);
            map.push_back(std::move(e));
        }
        if (!block.empty() && map.size() == block.size()) maps.push_back(std::move(map));
    }
    EXPECT_EQ(maps.size(), 1u) << ReadmeFile << " should hold one map of the sources";
    return maps.empty() ? std::vector<MapEntry>{} : maps.front();
}

// A CMake file's text without its comments.
std::string CMakeCode(const fs::path& file) {
    std::string code;
    for (const std::string& line : Lines(Read(file))) code += line.substr(0, line.find('#')) + '\n';
    return code;
}

// The arguments of every call to the command in the code.
std::vector<std::vector<std::string>> Calls(const std::string& code, std::string_view command) {
    std::vector<std::vector<std::string>> calls;
    const std::regex call("\\b" + std::string(command) + R"(\s*\(([^)]*)\))");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call);
         it != std::sregex_iterator(); ++it) {
        calls.push_back(Words((*it)[1].str()));
    }
    return calls;
}

// What the build's folders make and link, by the folder's path from the source root.
struct BuildFolder {
    std::set<std::string> targets;
    std::set<std::string> links;  // target names, as the folder's CMakeLists.txt gives them
};

void ScanFolder(const std::string& folder, std::map<std::string, BuildFolder>& build) {
    const fs::path file = SourceDir / folder / "CMakeLists.txt";
    const std::string code = CMakeCode(file);
    BuildFolder made;
    for (const std::string_view command : {"varnello_library", "varnello_executable"}) {
        for (const std::vector<std::string>& args : Calls(code, command)) {
            made.targets.insert(args.front());
            const auto deps = std::ranges::find(args, "DEPS");
            if (deps != args.end()) made.links.insert(deps + 1, args.end());
        }
    }
    for (const std::vector<std::string>& args : Calls(code, "add_library")) {
        made.targets.insert(args.front());
    }
    for (const std::vector<std::string>& args : Calls(code, "target_link_libraries")) {
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] != "PUBLIC" && args[i] != "PRIVATE" && args[i] != "INTERFACE") {
                made.links.insert(args[i]);
            }
        }
    }
    if (!made.targets.empty()) build[folder] = made;
    for (const std::vector<std::string>& args : Calls(code, "add_subdirectory")) {
        const std::string sub = folder.empty() ? args.front() : folder + "/" + args.front();
        if (!Unmapped.contains(sub)) ScanFolder(sub, build);
    }
}

// Every folder that makes a target, with the other folders it links; names with "::" are
// libraries from outside, such as Qt6::Gui.
std::map<std::string, std::set<std::string>> BuildMap() {
    std::map<std::string, BuildFolder> build;
    ScanFolder("", build);
    std::map<std::string, std::string> folderOf;
    for (const auto& [folder, made] : build) {
        for (const std::string& target : made.targets) folderOf[target] = folder;
    }
    std::map<std::string, std::set<std::string>> map;
    for (const auto& [folder, made] : build) {
        std::set<std::string>& links = map[folder];
        for (const std::string& link : made.links) {
            if (link.find("::") != std::string::npos) continue;
            const auto found = folderOf.find(link);
            if (found == folderOf.end()) {
                ADD_FAILURE() << folder << "/CMakeLists.txt links " << link
                              << ", which no folder of the map makes";
            } else if (found->second != folder) {
                links.insert(found->second);
            }
        }
    }
    return map;
}

std::string Listed(const std::set<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) text += (text.empty() ? "" : ", ") + folder;
    return text.empty() ? "nothing" : text;
}

TEST(SourceMap, NamesEveryFolderOfTheBuildWithWhatItLinks) {
    const std::map<std::string, std::set<std::string>> build = BuildMap();
    ASSERT_TRUE(build.contains("terrain")) << "no library found under " << SourceDir;
    std::map<std::string, std::set<std::string>> readme;
    for (const MapEntry& e : ReadmeMap()) readme[e.folder] = e.links;
    for (const auto& [folder, links] : build) {
        SCOPED_TRACE(folder);
        const auto entry = readme.find(folder);
        if (entry == readme.end()) {
            ADD_FAILURE() << ReadmeFile << "'s map leaves out " << folder << ", which links "
                          << Listed(links);
            continue;
        }
        EXPECT_EQ(entry->second, links)
            << "the map says " << folder << " links " << Listed(entry->second)
            << "; its CMakeLists.txt links " << Listed(links);
    }
    for (const auto& [folder, links] : readme) {
        EXPECT_TRUE(build.contains(folder))
            << ReadmeFile << "'s map names " << folder << ", which makes no library or program";
    }
}

TEST(SourceMap, ListsEachFolderAboveWhatItLinks) {
    // A folder that linked one above it would close a circle, or show the map out of order.
    const std::vector<MapEntry> map = ReadmeMap();
    for (std::size_t i = 0; i < map.size(); ++i) {
        for (const std::string& link : map[i].links) {
            const auto below =
                std::find_if(map.begin() + static_cast<std::ptrdiff_t>(i) + 1, map.end(),
                             [&](const MapEntry& e) { return e.folder == link; });
            EXPECT_NE(below, map.end())
                << map[i].folder << " links " << link << ", which the map does not list below it";
        }
    }
}

TEST(Readme, OpensWithAPictureAndTheTwoSetUpCommands) {
    // Between the title and the set-up commands stand only pictures, so nothing pushes the
    // commands down the page, and each picture is a file of the sources.
    const std::vector<std::string> lines = Lines(Read(ReadmeFile));
    const auto fence = std::ranges::find_if(
        lines, [](const std::string& line) { return line.starts_with("```"); });
    ASSERT_NE(fence, lines.begin()) << ReadmeFile << " has no title";
    EXPECT_TRUE(lines.front().starts_with("# ")) << ReadmeFile << " opens with " << lines.front();
    const std::regex picture(R"(!\[[^\]]+\]\(([^ )]+)\))");
    int pictures = 0;
    for (auto line = lines.begin() + 1; line != fence; ++line) {
        std::smatch match;
        if (std::regex_match(*line, match, picture)) {
            ++pictures;
            EXPECT_TRUE(fs::is_regular_file(SourceDir / match[1].str()))
                << ReadmeFile << " shows " << match[1] << ", which is no file of the sources";
        } else if (!line->empty()) {
            ADD_FAILURE() << ReadmeFile << " has '" << *line << "' before its set-up commands";
        }
    }
    EXPECT_GT(pictures, 0) << ReadmeFile << " shows no picture above its set-up commands";

    const std::vector<std::vector<std::string>> blocks = FencedBlocks(lines);
    ASSERT_FALSE(blocks.empty()) << ReadmeFile << " shows no command";
    std::vector<std::string> commands;
    for (const std::string& line : blocks.front()) {
        commands.push_back(line.substr(0, line.find('#')));
        while (!commands.back().empty() &&
               std::isspace(static_cast<unsigned char>(commands.back().back()))) {
            commands.back().pop_back();
        }
    }
    const std::vector<std::string> expected = {"./scripts/setup.sh run", "./scripts/setup.sh test"};
    EXPECT_EQ(commands, expected);
}

}  // namespace

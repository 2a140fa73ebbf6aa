// The include graph of the whole tree has no cycle. A header and the source file of the same name
// form one component (terrain/grid.h and terrain/grid.cpp are terrain/grid), so besides headers
// that include each other, two components whose source files include each other's headers are a
// cycle too: #pragma once lets both compile, but neither can be understood or tested without the
// other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/source_tree.h"

namespace {

using test_support::SourceFile;

// One include of one of our files: the file and line that make it, and the file it names.
struct Include {
    std::string from;
    std::size_t line;  // counted from 1
    std::string to;
};

std::string ComponentOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

// Our includes are written from the root; one that names a file beside the including file is
// found there too. An include of a file outside the tree is no part of the graph.
std::vector<Include> IncludesOf(const std::vector<SourceFile>& files) {
    static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::set<std::string> paths;
    for (const SourceFile& file : files) paths.insert(file.path);
    std::vector<Include> includes;
    for (const SourceFile& file : files) {
        const std::string folder = file.path.substr(0, file.path.rfind('/') + 1);
        for (std::size_t k = 0; k < file.lines.size(); ++k) {
            std::smatch match;
            if (!std::regex_search(file.lines[k], match, quoted)) continue;
            const std::string named = match[1];
            const std::string to = paths.contains(named) ? named : folder + named;
            if (paths.contains(to)) includes.push_back({file.path, k + 1, to});
        }
    }
    return includes;
}

// Each cycle between components that a depth-first walk in path order meets, as the includes that
// close it: "a.h:2 includes b.h, b.h:2 includes a.h". None when the graph has no cycle.
std::vector<std::string> Cycles(const std::vector<SourceFile>& files) {
    // From each component to each component it includes, by the first include that does.
    std::map<std::string, std::map<std::string, Include>> edges;
    for (const Include& include : IncludesOf(files)) {
        const std::string from = ComponentOf(include.from), to = ComponentOf(include.to);
        if (from != to) edges[from].emplace(to, include);
    }
    enum class Mark : std::uint8_t { Unseen, OnPath, Done };
    std::map<std::string, Mark> marks;
    std::vector<const Include*> path;  // the includes that led to the component being walked
    std::vector<std::string> cycles;
    const auto describe = [&path](const std::string& start) {
        std::string text;
        bool inCycle = false;
        for (const Include* include : path) {
            inCycle = inCycle || ComponentOf(include->from) == start;
            if (!inCycle) continue;
            if (!text.empty()) text += ", ";
            text +=
                include->from + ":" + std::to_string(include->line) + " includes " + include->to;
        }
        return text;
    };
    const auto walk = [&](const auto& self, const std::string& component) -> void {
        marks[component] = Mark::OnPath;
        if (const auto out = edges.find(component); out != edges.end()) {
            for (const auto& [next, include] : out->second) {
                path.push_back(&include);
                if (marks[next] == Mark::OnPath) cycles.push_back(describe(next));
                if (marks[next] == Mark::Unseen) self(self, next);
                path.pop_back();
            }
        }
        marks[component] = Mark::Done;
    };
    for (const auto& [component, ignored] : edges) {
        if (marks[component] == Mark::Unseen) walk(walk, component);
    }
    return cycles;
}

TEST(IncludeGraph, CyclesAreFoundAndNamed) {
    struct Case {
        const char* name;
        std::vector<SourceFile> files;
        std::vector<std::string> cycles;
    };
    const Case cases[] = {
        // A source file includes its own header: one component.
        {"own header", {{"a.h", {}}, {"a.cpp", {"#include \"a.h\""}}}, {}},
        {"a chain",
         {{"a.h", {"#include \"b.h\""}}, {"b.h", {"#include \"c.h\""}}, {"c.h", {}}},
         {}},
        // Headers outside the tree, as the standard library's and Qt's, are not followed.
        {"outside headers", {{"a.h", {"#include \"gtest/gtest.h\"", "#include <vector>"}}}, {}},
        {"two headers",
         {{"a.h", {"#pragma once", "#include \"b.h\""}}, {"b.h", {"#include \"a.h\""}}},
         {"a.h:2 includes b.h, b.h:1 includes a.h"}},
        // Each header compiles alone; the components still need each other.
        {"two components through their source files",
         {{"x/a.h", {}},
          {"x/a.cpp", {"#include \"x/a.h\"", "#include \"x/b.h\""}},
          {"x/b.h", {}},
          {"x/b.cpp", {"#include \"x/b.h\"", "", "#include \"x/a.h\""}}},
         {"x/a.cpp:2 includes x/b.h, x/b.cpp:3 includes x/a.h"}},
        // An include of a file beside the including one resolves in its folder.
        {"beside the including file",
         {{"x/a.h", {"#include \"b.h\""}},
          {"x/b.h", {"#include \"c.h\""}},
          {"x/c.h", {"  #  include \"x/a.h\""}}},
         {"x/a.h:1 includes x/b.h, x/b.h:1 includes x/c.h, x/c.h:1 includes x/a.h"}},
        // A cycle met past its start names only the components on it.
        {"a cycle below a chain",
         {{"a.h", {"#include \"b.h\""}},
          {"b.h", {"#include \"c.h\""}},
          {"c.h", {"#include \"b.h\""}}},
         {"b.h:1 includes c.h, c.h:1 includes b.h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cycles(c.files), c.cycles);
    }
}

TEST(IncludeGraph, TheTreeHasNoCycle) {
    const std::vector<SourceFile> files = test_support::SourceFiles(VARNELLO_SOURCE_DIR);
    // The walk found the tree and its includes, so that an empty answer means something.
    const std::vector<Include> includes = IncludesOf(files);
    ASSERT_TRUE(
        std::ranges::any_of(includes, [](const Include& i) { return i.to == "terrain/grid.h"; }))
        << "no include of terrain/grid.h under " << VARNELLO_SOURCE_DIR;
    for (const std::string& cycle : Cycles(files)) ADD_FAILURE() << "include cycle: " << cycle;
}

}  // namespace

// Each module's list of variables names exactly the module variables that its headers declare. A
// variable declared and left out of the list would still compile and would escape every guard and
// check, leaking from one test into the next; so the headers are read as they are written. A
// module variable is an inline variable at namespace scope that is neither constexpr nor const;
// namespace scope is not indented, so its declaration starts the line.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "render/state.h"
#include "terrain/state.h"
#include "tests/support/source_tree.h"
#include "ui/window_settings.h"

namespace {

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The module variables that one line of a header declares: "inline std::int16_t A = 0, B{};"
// declares A and B. Constants, functions and operators declare none.
std::vector<std::string> DeclaredOn(const std::string& line) {
    static const std::regex head(R"(^(?:(?:inline|extern|static|thread_local)\s+)+(.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, head)) return {};
    const std::string rest = match[1];
    if (rest.starts_with("constexpr ") || rest.starts_with("const ") ||
        rest.starts_with("namespace")) {
        return {};
    }
    std::vector<std::string> names;
    std::string last;  // the last name met outside brackets: the declarator, when one ends
    int depth = 0;     // brackets open around the character read
    bool initializer = false;
    for (std::size_t k = 0; k < rest.size(); ++k) {
        const char c = rest[k];
        if (rest.compare(k, 2, "//") == 0) break;
        if (c == '(' || c == '[' || c == '{' || c == '<') {
            if (depth == 0 && !initializer) {
                if (c == '(') return names;  // a function
                if (c != '<') {
                    names.push_back(last);
                    initializer = true;
                }
            }
            ++depth;
        } else if (c == ')' || c == ']' || c == '}' || c == '>') {
            --depth;
        } else if (depth > 0) {
            continue;
        } else if (c == '=') {
            if (!initializer) names.push_back(last);
            initializer = true;
        } else if (c == ',' || c == ';') {
            if (!initializer) names.push_back(last);
            initializer = false;
            if (c == ';') break;
        } else if (!initializer && IsIdentifierChar(c)) {
            std::size_t end = k;
            while (end < rest.size() && IsIdentifierChar(rest[end])) ++end;
            last = rest.substr(k, end - k);
            if (last == "operator") return {};
            k = end - 1;
        }
    }
    return names;
}

TEST(ModuleVariables, DeclarationsAreReadFromTheLine) {
    struct Case {
        const char* line;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"inline std::uint8_t Plys = 0;", {"Plys"}},
        // Commas inside a template's arguments separate no declarators.
        {"inline std::array<TVertex, MaxVertices> VertexGrid{};", {"VertexGrid"}},
        {"inline std::int16_t OutputWidth = 0, OutputHeight = 0;", {"OutputWidth", "OutputHeight"}},
        {"inline TVertexAddr CornerA{};  // (0, N, 0), the front corner", {"CornerA"}},
        {"inline int Cells[4], Count;", {"Cells", "Count"}},
        {"inline std::map<int, int> Table{{1, 2}, {3, 4}}, Other;", {"Table", "Other"}},
        {"extern bool Drawing;", {"Drawing"}},
        // The start of an initializer that goes on over the next lines.
        {"inline std::array<int, 3> Steps{", {"Steps"}},
        {"inline constexpr std::uint8_t MaxPlys = 8;", {}},
        {"inline const std::string Name = \"a, b\";", {}},
        {"inline std::uint16_t Triangular(std::uint16_t n) {", {}},
        {"inline std::ostream& operator<<(std::ostream& out, const X& x) {", {}},
        {"inline namespace v1 {", {}},
        // Indented lines lie in a class or a function, not at namespace scope.
        {"    inline static int Counter = 0;", {}},
        {"static_assert(sizeof(int) == 4);", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(DeclaredOn(c.line), c.names);
    }
}

// A module's folder (render/ holds render/qt/ and render/raster/ as well) and its list.
struct Module {
    std::string folder;
    std::string list;
    std::vector<std::string_view> names;
    std::vector<const void*> addresses;
};

template <typename List>
Module ModuleOf(std::string folder, std::string listName, const List& list) {
    return std::apply(
        [&](const auto&... v) {
            return Module{std::move(folder), std::move(listName), {v.name...}, {&v.variable...}};
        },
        list);
}

std::vector<Module> Modules() {
    return {
        ModuleOf("terrain/", "terrain::TerrainVariables", terrain::TerrainVariables),
        ModuleOf("render/", "render::RenderVariables", render::RenderVariables),
        ModuleOf("ui/", "ui::WindowVariables", ui::WindowVariables),
    };
}

TEST(ModuleVariables, EachListHoldsEachVariableOnce) {
    for (const Module& module : Modules()) {
        SCOPED_TRACE(module.list);
        EXPECT_EQ(std::set(module.names.begin(), module.names.end()).size(), module.names.size())
            << "a name listed twice";
        EXPECT_EQ(std::set(module.addresses.begin(), module.addresses.end()).size(),
                  module.addresses.size())
            << "a variable listed twice";
    }
}

TEST(ModuleVariables, EachListNamesTheVariablesItsHeadersDeclare) {
    const std::vector<Module> modules = Modules();
    std::map<std::string, std::set<std::string>> declared;  // by module folder
    for (const test_support::SourceFile& file : test_support::SourceFiles(VARNELLO_SOURCE_DIR)) {
        if (!file.path.ends_with(".h")) continue;
        if (file.path.starts_with("tests/") || file.path.starts_with("bench/") ||
            file.path.starts_with("fuzz/")) {
            continue;
        }
        const auto module = std::ranges::find_if(
            modules, [&](const Module& m) { return file.path.starts_with(m.folder); });
        for (std::size_t k = 0; k < file.lines.size(); ++k) {
            for (const std::string& name : DeclaredOn(file.lines[k])) {
                const std::string where = file.path + ":" + std::to_string(k + 1);
                if (module == modules.end()) {
                    ADD_FAILURE() << where << " declares the module variable " << name
                                  << ", but no list holds the variables of its folder";
                    continue;
                }
                declared[module->folder].insert(name);
                if (std::ranges::find(module->names, name) == module->names.end()) {
                    ADD_FAILURE() << where << " declares the module variable " << name << ", which "
                                  << module->list << " does not list";
                }
            }
        }
    }
    for (const Module& module : modules) {
        for (const std::string_view name : module.names) {
            EXPECT_TRUE(declared[module.folder].contains(std::string(name)))
                << module.list << " lists " << name << ", which no header in " << module.folder
                << " declares";
        }
    }
}

}  // namespace

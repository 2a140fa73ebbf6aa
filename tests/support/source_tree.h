#pragma once
// The repository's own C++ sources, for tests that read the code itself.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// A header or source file by its path from the repository's root ("terrain/grid.h"), line by
// line.
struct SourceFile {
    std::string path;
    std::vector<std::string> lines;
};

// Every .h and .cpp file under root, sorted by path. Hidden folders and build folders (those
// holding a CMakeCache.txt) are passed over: what they hold is not written by hand.
inline std::vector<SourceFile> SourceFiles(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<SourceFile> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        if (it->is_directory()) {
            if (path.filename().string().starts_with(".") || fs::exists(path / "CMakeCache.txt")) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (path.extension() != ".h" && path.extension() != ".cpp") continue;
        SourceFile file{fs::relative(path, root).generic_string(), {}};
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) file.lines.push_back(line);
        files.push_back(std::move(file));
    }
    std::ranges::sort(files, {}, &SourceFile::path);
    return files;
}

}  // namespace test_support

#pragma once
// Which release of Varnello this is and under what terms it is given, as both programs' --version
// prints it.

#include <string>
#include <string_view>

namespace release {

inline constexpr std::string_view Version = VARNELLO_VERSION;  // project() in CMakeLists.txt

// The notice that goes with the program, in lines of at most 80 columns.
inline constexpr std::string_view Notice =
    "Copyright 2026 the Varnello developers.\n"
    "Varnello is free software under the MIT licence: anyone may use, copy, change\n"
    "and pass it on, provided its copyright and licence notice go with it, and it\n"
    "comes without any warranty.\n";

// What --version prints: the program's name and version on the first line, then the notice.
inline std::string VersionText(std::string_view program) {
    return std::string(program) + " " + std::string(Version) + "\n" + std::string(Notice);
}

}  // namespace release

#pragma once
// man-roff FOOTER SOURCE OUTPUT: the build step that turns a page's text into roff.

#include <ostream>
#include <span>
#include <string>

namespace manpage {

// Returns 0 when OUTPUT was written, 1 when a file could not be read or written or the source is
// malformed (the message names the file, and the line for a malformed source), 2 for wrong
// arguments. OUTPUT is replaced only by a complete page.
int RunTool(std::span<const std::string> args, std::ostream& err);

}  // namespace manpage

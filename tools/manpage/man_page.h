#pragma once
// Our manual pages are kept as readable text and turned into roff at build time. The text format
// is a small subset of markdown, line by line:
//
//   # name(1) -- one-line summary        the title, first line of the page
//   ## HEADING                           a section
//   text lines                           a paragraph; a blank line ends it
//   term line                            a definition item: the term, then its body on a line
//   : body text                          starting with ": ", continued on lines indented by
//     continued                          at least two spaces
//   - text                               a bullet item, continued on indented lines
//       literal lines                    a code block: indented by four spaces after a blank line
//
// Inside text, **bold**, *italic* and `literal` (shown bold) spans; a backslash makes the next
// character literal (\* for a star).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manpage {

enum class BlockKind : std::uint8_t { Paragraph, Definition, Bullet, Code };

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    std::string term;                // the term line of a definition item, markup kept
    std::vector<std::string> lines;  // body lines, markup kept (code lines verbatim)
};

struct Section {
    std::string heading;
    std::vector<Block> blocks;
};

struct Page {
    std::string name;     // the command, e.g. varnello-cli
    std::string section;  // the manual section, e.g. 1
    std::string summary;
    std::vector<Section> sections;
};

struct ParseError {
    std::size_t line = 0;  // 1-based line of the source
    std::string reason;
};

// Reads a page; on a malformed line returns nothing and says which line and why.
std::optional<Page> ParsePage(std::string_view source, ParseError& error);

// The roff (man macros) of a parsed page; footer names the software and version, e.g.
// "Varnello 3.0.0".
std::string RenderRoff(const Page& page, std::string_view footer);

// A text line without its markup, as a reader sees it: "**-o**, **--output** *FILE*" gives
// "-o, --output FILE". Returns nothing when a span is left open.
std::optional<std::string> PlainText(std::string_view text);

// The section with this heading, or nothing.
const Section* FindSection(const Page& page, std::string_view heading);

}  // namespace manpage

/*
 * Turns the source text of a manual page into roff in two steps joined by a Page. ParsePage builds
 * it and stops at the first malformed line; RenderRoff then walks it in order and appends to one
 * string. Blocks keep their inline markup in between, so SplitSpans runs twice on the same text:
 * while parsing, to reject bad spans, and while rendering, to choose fonts and escapes. PlainText
 * uses the same splitter, so it agrees with the rendered page on where spans begin and end.
 */
#include "tools/manpage/man_page.h"

#include <algorithm>
#include <cctype>

// The page is read line by line into sections of blocks, and each block becomes one man macro
// (.PP, .TP, .IP, or an indented no-fill region). Text is escaped span by span: hyphens inside
// bold and italic spans are option names and commands, so they become roff minus signs (\-),
// which readers can search for and copy; hyphens in prose stay hyphens.

namespace manpage {
namespace {

enum class Style : std::uint8_t { Plain, Bold, Italic };

// The text has lost its markers and escaping backslashes but is not yet escaped for roff.
struct Span {
    Style style;
    std::string text;
};

std::string_view TrimLeft(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// Counts spaces only: a tab is text, so a line indented with a tab has indent 0.
std::size_t Indent(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

// Cuts a line into styled spans; on an open or badly nested span returns nothing and a reason.
std::optional<std::vector<Span>> SplitSpans(std::string_view text, std::string& reason) {
    // For example, "**-o** *FILE*" gives Bold "-o", Plain " " and Italic "FILE".
    std::vector<Span> spans;
    Style style = Style::Plain;
    std::string pending;
    // Stores the collected text under the style it was read in, so it must run before style
    // changes. The clear is needed because a moved-from string has an unspecified value.
    const auto flush = [&] {
        if (!pending.empty()) spans.push_back({style, std::move(pending)});
        pending.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // An escaped character goes straight to pending, so it cannot open or close a span. A
        // backslash at the very end has nothing to escape and is kept as text.
        if (c == '\\' && i + 1 < text.size()) {
            pending += text[i + 1];
            i += 2;
        } else if (c == '`') {
            // Everything up to the next backtick is taken as it stands, so stars and backslashes
            // in it are ordinary characters. style is left alone: inside a bold or italic span,
            // that span goes on after the closing backtick.
            const auto close = text.find('`', i + 1);
            if (close == std::string_view::npos) {
                reason = "'`' is not closed";
                return std::nullopt;
            }
            flush();
            spans.push_back({Style::Bold, std::string(text.substr(i + 1, close - i - 1))});
            i = close + 1;
        } else if (text.substr(i).starts_with("**")) {
            // The double star is tested before the single one; otherwise "**" would open and close
            // an empty italic span.
            if (style == Style::Italic) {
                reason = "'**' inside '*' (spans do not nest)";
                return std::nullopt;
            }
            flush();
            style = style == Style::Bold ? Style::Plain : Style::Bold;
            i += 2;
        } else if (c == '*') {
            if (style == Style::Bold) {
                reason = "'*' inside '**' (spans do not nest)";
                return std::nullopt;
            }
            flush();
            style = style == Style::Italic ? Style::Plain : Style::Italic;
            i += 1;
        } else {
            pending += c;
            i += 1;
        }
    }
    if (style != Style::Plain) {
        reason = style == Style::Bold ? "'**' is not closed" : "'*' is not closed";
        return std::nullopt;
    }
    flush();
    return spans;
}

// Escapes text for roff. Literal text (commands, options, examples) gets minus signs and
// straight apostrophes; prose keeps its hyphens.
std::string Escape(std::string_view text, bool literal) {
    // One pass over the input, so the backslashes added here are not escaped again: literal a\b-c
    // becomes a\eb\-c.
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (literal && c == '-') {
            out += "\\-";
        } else if (literal && c == '\'') {
            out += "\\(aq";
        } else {
            out += c;
        }
    }
    return out;
}

// A line that starts with a dot or an apostrophe would be read as a macro call.
std::string ProtectLine(std::string_view line) {
    // The guard \& prints nothing. It has to be added after Escape, which would turn its backslash
    // into \e.
    const bool guard = line.starts_with('.') || line.starts_with('\'');
    return std::string(guard ? "\\&" : "") + std::string(line);
}

std::string RenderInline(std::string_view text) {
    std::string reason;
    const std::optional<std::vector<Span>> spans = SplitSpans(text, reason);
    // ParsePage checks the spans of the summary and of text lines but not of headings, so a
    // heading such as "A *B" comes here and is printed with its star.
    if (!spans) return ProtectLine(Escape(text, false));
    std::string out;
    for (const Span& span : *spans) {
        switch (span.style) {
        case Style::Plain:
            out += Escape(span.text, false);
            break;
        case Style::Bold:
            out += "\\fB" + Escape(span.text, true) + "\\fR";
            break;
        case Style::Italic:
            out += "\\fI" + Escape(span.text, true) + "\\fR";
            break;
        }
    }
    return ProtectLine(out);
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    // The unsigned char matters: toupper is undefined for the negative values a plain char may
    // hold.
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// "# name(section) -- summary"
bool ParseTitle(std::string_view line, Page& page) {
    if (!line.starts_with("# ")) return false;
    line.remove_prefix(2);
    const auto open = line.find('(');
    const auto close = line.find(')');
    const auto dash = line.find(" -- ");
    // For "name(1) -- x" open is 4, close 6 and dash 7. close must be at least open + 2 so that
    // the section is not empty, and a line that ends right after the dashes has no summary. A
    // missing dash also fails the comparison with close + 1. page is changed only once all of this
    // holds.
    if (open == std::string_view::npos || open == 0 || close == std::string_view::npos ||
        close < open + 2 || dash != close + 1 || line.size() == dash + 4) {
        return false;
    }
    page.name = std::string(line.substr(0, open));
    page.section = std::string(line.substr(open + 1, close - open - 1));
    page.summary = std::string(line.substr(dash + 4));
    return true;
}

}  // namespace

// Joins the text of the spans, so an escaped star comes out as a bare star and the hyphens stay as
// typed, without roff escapes.
std::optional<std::string> PlainText(std::string_view text) {
    std::string reason;
    const std::optional<std::vector<Span>> spans = SplitSpans(text, reason);
    if (!spans) return std::nullopt;
    std::string out;
    for (const Span& span : *spans) out += span.text;
    return out;
}

std::optional<Page> ParsePage(std::string_view source, ParseError& error) {
    Page page;
    bool titled = false;
    bool open = false;  // whether the last block of the last section takes more lines
    std::size_t number = 0;
    // number is captured by reference, so the error carries the line being read at the time of the
    // call.
    const auto fail = [&](std::string reason) {
        error = {number, std::move(reason)};
        return std::nullopt;
    };
    while (!source.empty()) {
        const auto end = source.find('\n');
        // Without a final newline end is npos, and substr then takes the whole rest as the last
        // line.
        std::string_view line = source.substr(0, end);
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // A blank line inside a code block ends it too; the indented lines after it form a second
        // Code block.
        if (TrimLeft(line).empty()) {
            open = false;
            continue;
        }
        if (!titled) {
            // PlainText is called just for its check: a summary with an unclosed span is refused
            // here.
            if (!ParseTitle(line, page) || !PlainText(page.summary)) {
                return fail("the first line must read '# name(section) -- summary'");
            }
            titled = true;
            continue;
        }
        if (line.starts_with("## ")) {
            const std::string_view heading = TrimLeft(line.substr(3));
            if (heading.empty()) return fail("a '## ' heading needs its name");
            page.sections.push_back({std::string(heading), {}});
            // The new section has no blocks yet. open may be true only when the last section has a
            // block, since the code below then calls blocks.back().
            open = false;
            continue;
        }
        if (line.starts_with('#')) return fail("only '## ' headings may follow the title");
        if (page.sections.empty()) return fail("text before the first '## ' section");

        std::vector<Block>& blocks = page.sections.back().blocks;
        const std::size_t indent = Indent(line);
        if (open && blocks.back().kind == BlockKind::Code) {
            if (indent >= 4) {
                // Cuts four spaces and no more, so a line indented by six keeps two of them.
                blocks.back().lines.emplace_back(line.substr(4));
                continue;
            }
            open = false;
        }
        // With a paragraph, bullet or definition open, a deeply indented line continues that block
        // instead of starting code. Code lines skip the span check below, so stars and backticks
        // in them need no escaping.
        if (!open && indent >= 4) {
            blocks.push_back({BlockKind::Code, {}, {std::string(line.substr(4))}});
            open = true;
            continue;
        }

        const std::string_view text = TrimLeft(line);
        // Each line is checked by itself, and rendered by itself later, so a span cannot run over
        // a line break.
        if (std::string reason; !SplitSpans(text, reason)) return fail(reason);
        if (text.starts_with(": ")) {
            Block* item = open ? &blocks.back() : nullptr;
            // The term was first stored as a one-line paragraph, which is turned into a definition
            // here. After two lines of text the term would be unclear, and a second ': ' line
            // finds a Definition, not a Paragraph; both are refused.
            if (!item || item->kind != BlockKind::Paragraph || item->lines.size() != 1) {
                return fail("a ': ' line needs its term on the line just above");
            }
            item->kind = BlockKind::Definition;
            // The term has to be moved out before lines is replaced by the body.
            item->term = std::move(item->lines.front());
            item->lines = {std::string(TrimLeft(text.substr(2)))};
        } else if (text.starts_with("- ")) {
            blocks.push_back({BlockKind::Bullet, {}, {std::string(TrimLeft(text.substr(2)))}});
            open = true;
        } else if (open && (blocks.back().kind == BlockKind::Paragraph || indent >= 2)) {
            // A paragraph takes any further text line, but a bullet or definition needs an indent
            // of two. A less indented line after those starts a new paragraph, which can become
            // the next term without a blank line between.
            blocks.back().lines.emplace_back(text);
        } else {
            blocks.push_back({BlockKind::Paragraph, {}, {std::string(text)}});
            open = true;
        }
    }
    if (!titled) {
        number = 1;
        return fail("the page is empty");
    }
    return page;
}

std::string RenderRoff(const Page& page, std::string_view footer) {
    // The name is put in upper case before it is escaped, since upper-casing would also change
    // escapes such as \(aq. The empty third argument is the date.
    std::string out = ".TH \"" + Escape(UpperCase(page.name), true) + "\" \"" + page.section +
                      "\" \"\" \"" + std::string(footer) + "\" \"User Commands\"\n";
    // Indexing tools for manual pages look for this form, the name, \- and the summary on one
    // line.
    out += ".SH NAME\n" + Escape(page.name, true) + " \\- " + RenderInline(page.summary) + "\n";
    const auto lines = [&out](const std::vector<std::string>& text) {
        for (const std::string& line : text) out += RenderInline(line) + "\n";
    };
    for (const Section& section : page.sections) {
        out += ".SH " + RenderInline(section.heading) + "\n";
        for (const Block& block : section.blocks) {
            switch (block.kind) {
            case BlockKind::Paragraph:
                out += ".PP\n";
                lines(block.lines);
                break;
            case BlockKind::Definition:
                // .TP takes the next input line as the tag, so the term must stay on a single
                // line.
                out += ".TP\n" + RenderInline(block.term) + "\n";
                lines(block.lines);
                break;
            case BlockKind::Bullet:
                out += ".IP \\(bu 2\n";
                lines(block.lines);
                break;
            case BlockKind::Code:
                out += ".PP\n.RS 4\n.nf\n";
                // These lines bypass RenderInline, so markup characters in an example are printed
                // as typed.
                for (const std::string& line : block.lines) {
                    out += ProtectLine(Escape(line, true)) + "\n";
                }
                out += ".fi\n.RE\n";
                break;
            }
        }
    }
    return out;
}

// Compares the heading exactly, case and markup included, and gives the first of several equal
// ones. The pointer refers into page and lasts only as long as its sections are unchanged.
const Section* FindSection(const Page& page, std::string_view heading) {
    const auto found = std::ranges::find(page.sections, heading, &Section::heading);
    return found == page.sections.end() ? nullptr : &*found;
}

}  // namespace manpage

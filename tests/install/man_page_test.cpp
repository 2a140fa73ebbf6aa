/*
 * Checks the conversion of a Markdown-like manual source to roff, first as functions on strings
 * and then as the build tool on real files. The string cases feed table rows to ParsePage,
 * RenderRoff and PlainText and compare whole results or the reported line and reason. The tool
 * cases call RunTool in-process in a temporary folder and check its exit status, its error text
 * and what is left on disk. A change to the generated roff or to a message's wording must be
 * matched here, since most texts are compared exactly.
 */
#include "tools/manpage/man_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/manpage/tool.h"

namespace {

using manpage::ParseError;
using manpage::ParsePage;
using manpage::PlainText;
using manpage::RenderRoff;

// What every page of the cases below renders to before its own sections.
constexpr std::string_view Title = "# a-b(1) -- make **x**\n";
// The header shows two treatments of one title: the name is uppercased in .TH but kept as written
// under NAME, and the hyphen in it is escaped in both places. The footer is the one Render passes.
constexpr std::string_view TitleRoff = ".TH \"A\\-B\" \"1\" \"\" \"Footer 1.0\" \"User Commands\"\n"
                                       ".SH NAME\n"
                                       "a\\-b \\- make \\fBx\\fR\n";

std::string Render(std::string_view body) {
    ParseError error;
    const auto page = ParsePage(std::string(Title) + std::string(body), error);
    if (!page) return "error on line " + std::to_string(error.line) + ": " + error.reason;
    return RenderRoff(*page, "Footer 1.0");
}

TEST(ManPage, RendersEachBlockAsItsMacro) {
    struct Case {
        const char* what;
        std::string_view body;
        std::string_view roff;  // after the title's lines
    };
    // Four leading spaces mark a code line and are removed; further ones are kept. So six spaces
    // before ".x" leave "  .x", where the dot is not first and needs no guard, while four leave
    // ".x", which roff would take for a macro and which therefore becomes "\&.x".
    constexpr Case cases[] = {
        {"a blank line starts a new paragraph; leading spaces go",
         "## X\nfirst\n  second\n\nthird\n", ".SH X\n.PP\nfirst\nsecond\n.PP\nthird\n"},
        {"definition items follow each other without blank lines; indented lines continue them",
         "## OPTIONS\n**--plys** *N*\n: depth\n  more\n**--info**\n: print\n",
         ".SH OPTIONS\n.TP\n\\fB\\-\\-plys\\fR "
         "\\fIN\\fR\ndepth\nmore\n.TP\n\\fB\\-\\-info\\fR\nprint\n"},
        {"an unindented line after a definition is a paragraph of its own",
         "## X\nt\n: body\nafter\n", ".SH X\n.TP\nt\nbody\n.PP\nafter\n"},
        {"bullet items, continued on indented lines", "## X\n- one\n  cont\n- two\n",
         ".SH X\n.IP \\(bu 2\none\ncont\n.IP \\(bu 2\ntwo\n"},
        {"code lines keep their text: minus signs, straight quotes, no markup, a guarded dot",
         "## X\nsee:\n\n    a -b 'c' **d**\n      .x\n",
         ".SH X\n.PP\nsee:\n.PP\n.RS 4\n.nf\na \\-b \\(aqc\\(aq **d**\n  .x\n.fi\n.RE\n"},
        {"a code line that starts with a dot is guarded", "## X\n    .x\n",
         ".SH X\n.PP\n.RS 4\n.nf\n\\&.x\n.fi\n.RE\n"},
        {"prose keeps hyphens; backslashes, escaped stars, literals and a leading dot are handled",
         "## X\nleft-right a\\\\b \\*.vn `x-y`\n.start 'q'\n",
         ".SH X\n.PP\nleft-right a\\eb *.vn \\fBx\\-y\\fR\n\\&.start 'q'\n"},
        {"headings with spaces stay on the macro's line", "## EXIT STATUS\n**0**\n: Success.\n",
         ".SH EXIT STATUS\n.TP\n\\fB0\\fR\nSuccess.\n"},
        {"windows line ends are read like plain ones", "## X\r\nline\r\n", ".SH X\n.PP\nline\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Render(c.body), std::string(TitleRoff) + std::string(c.roff));
    }
}

TEST(ManPage, RejectsMalformedSourceNamingTheLine) {
    struct Case {
        const char* what;
        std::string_view source;
        // Counted from 1 over the whole source, title and blank lines included.
        std::size_t line;
        std::string_view reason;  // a part of the reason
    };
    // The line is the one where the fault shows. With two text lines before ": body", the title is
    // 1, the heading 2, the texts 3 and 4, and the error is reported at 5, on the body and not on
    // the would-be term.
    constexpr Case cases[] = {
        {"nothing at all", "\n\n", 1, "empty"},
        {"no title", "text\n", 1, "first line must read"},
        {"a title without a summary", "# a(1)\n", 1, "first line must read"},
        {"a title without a section", "# a -- s\n", 1, "first line must read"},
        {"text before any section", "# a(1) -- s\n\ntext\n", 3, "before the first"},
        {"a body without a term", "# a(1) -- s\n## X\n: body\n", 3, "needs its term"},
        {"a term is one line, not two", "# a(1) -- s\n## X\nt1\nt2\n: body\n", 5, "needs its term"},
        {"a bold span left open", "# a(1) -- s\n## X\n**open\n", 3, "'**' is not closed"},
        {"an italic span left open", "# a(1) -- s\n## X\nok\n  *open\n", 4, "'*' is not closed"},
        {"a literal left open", "# a(1) -- s\n## X\n`open\n", 3, "'`' is not closed"},
        {"bold inside italic", "# a(1) -- s\n## X\n*a **b** c*\n", 3, "do not nest"},
        {"a third-level heading", "# a(1) -- s\n### X\n", 2, "only '## '"},
        {"a heading without a name", "# a(1) -- s\n##   \n", 2, "needs its name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop so that no line or reason from an earlier case can satisfy a
        // later one.
        ParseError error;
        EXPECT_FALSE(ParsePage(c.source, error).has_value());
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    }
}

TEST(ManPage, PlainTextDropsTheMarkup) {
    struct Case {
        std::string_view text;
        // Empty when the text must be refused.
        std::optional<std::string_view> plain;
    };
    const Case cases[] = {
        {"**-o**, **--output** *FILE*", "-o, --output FILE"},  // an option term as a reader sees it
        {"*\\*.vn* and `a*b`", "*.vn and a*b"},                // escaped and literal stars
        {"**open", std::nullopt},                              // broken markup has no plain text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::string> plain = PlainText(c.text);
        // Stops the test on a mismatch, because the comparison below dereferences both sides after
        // testing only one.
        ASSERT_EQ(plain.has_value(), c.plain.has_value());
        if (plain) {
            EXPECT_EQ(*plain, *c.plain);
        }
    }
}

// A folder of its own for the build step's files, removed afterwards.
class ManRoffTool : public testing::Test {
protected:
    // The folder carries the test's name, so different tests can run at the same time in separate
    // processes. It is cleared first because a run that was killed never reached TearDown.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / (std::string("man_roff_") + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    // Binary mode keeps line ends as given on every platform.
    std::filesystem::path Write(const std::string& name, std::string_view text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    // A file that cannot be opened reads as an empty string, so a missing output fails the
    // caller's comparison without an error of its own.
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Messages collect in err_ across calls; the exact comparisons below rely on one call per
    // test, each test having a fresh fixture.
    int Run(const std::vector<std::string>& args) { return manpage::RunTool(args, err_); }

    std::filesystem::path dir_;
    std::ostringstream err_;
};

TEST_F(ManRoffTool, WritesTheRoffWithANoteOnItsSource) {
    const auto source = Write("a.1.md", "# a(1) -- s\n## X\nline\n");
    const auto output = dir_ / "a.1";
    ASSERT_EQ(Run({"Footer 1.0", source.string(), output.string()}), 0) << err_.str();
    // The note holds the source's file name without its folder, so the page does not depend on
    // where it was built.
    EXPECT_EQ(Read(output), ".\\\" Generated from a.1.md; edit that file instead.\n"
                            ".TH \"A\" \"1\" \"\" \"Footer 1.0\" \"User Commands\"\n"
                            ".SH NAME\na \\- s\n.SH X\n.PP\nline\n");
    // No temporary file may stay beside the finished page.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.1.tmp"));
}

TEST_F(ManRoffTool, AMalformedSourceNamesFileAndLineAndKeepsTheOldPage) {
    const auto source = Write("a.1.md", "# a(1) -- s\n## X\n: body\n");
    const auto output = Write("a.1", "old page");
    EXPECT_EQ(Run({"F", source.string(), output.string()}), 1);
    EXPECT_EQ(err_.str(),
              source.string() + ":3: a ': ' line needs its term on the line just above\n");
    EXPECT_EQ(Read(output), "old page");
}

TEST_F(ManRoffTool, AMissingSourceIsNamedWithTheReason) {
    const auto source = dir_ / "missing.1.md";
    EXPECT_EQ(Run({"F", source.string(), (dir_ / "a.1").string()}), 1);
    // A file error starts with the tool's name, whereas a source error starts with file and line.
    // The reason is the system's text for a missing file.
    EXPECT_EQ(err_.str(),
              "man-roff: cannot read " + source.string() + ": No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.1"));
}

TEST_F(ManRoffTool, AnUnwritableOutputIsNamedWithTheReason) {
    // A title alone is a valid page, so the run gets past parsing and fails only on the output's
    // missing folder.
    const auto source = Write("a.1.md", "# a(1) -- s\n");
    const auto output = dir_ / "no such folder" / "a.1";
    EXPECT_EQ(Run({"F", source.string(), output.string()}), 1);
    EXPECT_EQ(err_.str(),
              "man-roff: cannot write " + output.string() + ": No such file or directory\n");
}

TEST_F(ManRoffTool, WrongArgumentsShowTheUsage) {
    // Status 2 sets a wrong call apart from the failures above, which give 1.
    EXPECT_EQ(Run({"F", "only-two"}), 2);
    EXPECT_EQ(err_.str(), "usage: man-roff FOOTER SOURCE OUTPUT\n");
}

}  // namespace

// A page written for a document with every element kind, opened by a real browser engine: the
// DOM that headless Chromium builds from it must hold what the document holds.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DocTestText.h"
#include "documents/DocEntry.h"
#include "documents/DocFont.h"
#include "documents/DocParagraph.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

using doctest::Build;

namespace {

// Returns the first path that this user may execute, or an empty string, which makes the test skip
// itself.
std::string FindBrowser() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// Turns each run of blanks, tabs and line ends into one blank, also at the start of the text, so a
// line end between two tags compares like a space.
std::string Collapsed(const std::string& text) {
    std::string collapsed;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!blank) {
            collapsed += c;
        } else if (collapsed.empty() || collapsed.back() != ' ') {
            collapsed += ' ';
        }
    }
    return collapsed;
}

// Saves one page with the element kinds side by side, lets the browser parse it and print its DOM,
// then looks for each element as a fragment of that print.
TEST(DocHtmlBrowserTest, ChromiumReadsEveryElementKindAsWritten) {
    const std::string browser = FindBrowser();
    if (browser.empty()) {
        GTEST_SKIP() << "No Chromium installed (Debian package chromium); scripts/install-deps "
                        "installs it.";
    }
    TempDirectory directory;
    DocEntry entry("PAGE");
    DocContent& content = entry.Content();
    content.SetTitle("Fish and Chips");
    Build(content, "H1 Head /H1 P para BR /P PRE pre BR line /PRE HR B bold /B I it /I U un /U");
    Build(content, "CODE code /CODE DIR dir /DIR OL LI one /LI LI two /LI /OL UL LI dot /LI /UL");
    Build(content, "H2 Second /H2 A:here anchored /A L:#here local /A L:other.htm#top away /A");
    // An accented letter, a no-break space and the characters special to HTML, to show that the
    // text survives being written and parsed.
    content.AddText("caf\xC3\xA9 < \xC2\xA0 & \"q\"");
    content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kCentred));
    content.AddText("centred");
    content.AddParagraph(false);
    content.AddColor(0xFF8000);
    content.AddText("orange");
    content.AddFontEnd();
    // The quotes in the face name would end the attribute early if they were written as they are.
    auto face = std::make_unique<DocFont>(DocRole::kStart);
    face->SetFace("Big \"Face\"");
    content.AppendElement(std::move(face));
    content.AddText("faced");
    content.AddFontEnd();
    Build(content, "L:q.htm?a=1&b=2 query /A");
    const std::string page = directory.Path("page.htm");
    // The browser run means nothing without a written page, so a failed save ends the test here.
    ASSERT_STREQ(entry.Save(DocEntry::kHtml, page.c_str(), nullptr, 0, false, "").status.GetText(),
                 "OK");

    // The first entry is the program's own name, as in argv. The time limit of 60 seconds turns a
    // hanging browser into a non-zero exit code, and the profile inside the temporary directory
    // keeps the run apart from the user's own profile.
    std::vector<std::string> command = {
        "timeout",       "60",
        browser,         "--headless",
        "--disable-gpu", "--user-data-dir=" + directory.Path("profile"),
        "--dump-dom",    "file://" + page};
    // Chromium refuses to start as root with its sandbox on. Position 4 is just behind --headless,
    // so the option stands among the browser's options and not among those of timeout.
    if (geteuid() == 0) {
        command.insert(command.begin() + 4, "--no-sandbox");
    }
    const ProgramRun run = RunProgram(directory, "/usr/bin/timeout", command);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Line ends in the page are blanks to the browser: compare with every run of white space
    // as one blank, except inside the preformatted block.
    EXPECT_NE(run.out.find("<pre>pre\nline\n</pre>"), std::string::npos) << run.out;
    const std::string dom = Collapsed(run.out);
    // The browser prints tag names in lower case whatever the page uses, and writes its own
    // references: quotes stay plain in text but become &quot; inside an attribute. The blank after
    // most start tags comes from the page itself.
    for (const char* expected : {
             "<title> Fish and Chips</title>",
             "<h1> Head</h1>",
             "<h2> Second</h2>",
             "<p> para <br></p>",
             "<hr>",
             "<b> bold</b>",
             "<i> it</i>",
             "<u> un</u>",
             "<code> code</code>",
             "<dir> dir</dir>",
             "<ol> <li> one</li> <li> two</li></ol>",
             "<ul> <li> dot</li></ul>",
             "<a name=\"here\"> anchored</a>",
             "<a href=\"#here\"> local</a>",
             "<a href=\"other.htm#top\"> away</a>",
             "caf\xC3\xA9 &lt; &nbsp; &amp; \"q\"",
             "<p align=\"CENTER\"> centred</p>",
             "<font color=\"#FF8000\"> orange</font>",
             "<font face=\"Big &quot;Face&quot;\"> faced</font>",
             "<a href=\"q.htm?a=1&amp;b=2\"> query</a>",
         }) {
        EXPECT_NE(dom.find(expected), std::string::npos) << expected << "\nin:\n" << dom;
    }
}

}  // namespace

/*
 * Checks how documents travel to and from files and variables, and how the shared line builder
 * breaks text into lines. The channel tests go through DocEntry's Save and Load and look at the
 * returned status, the line count and what is left in the document or the target. The line builder
 * tests bypass real documents: a small format replays a list of steps, and the lines that arrive
 * in a variable are compared.
 */
#include <gtest/gtest.h>

#include "DocFormatTestSupport.h"
#include "DocTestText.h"
#include "documents/DocFormat.h"
#include "support/TempDirectory.h"

using doctest::Describe;
using doctest::LinesVariable;
using doctest::SaveLines;

namespace {

// A format whose writer hands the test's pieces to the line builder.
class PieceFormat final : public DocFormat {
public:
    using Step = std::pair<std::string, int>;  // text and 1 separate, 0 tight, -1 flush
    std::vector<Step> steps;
    // May exceed the width; the builder then holds it below the width.
    int32_t indent = 0;

    // Called by Save. The content is ignored, since the steps alone decide the output.
    void Write(DocContent& /*content*/) override {
        SetIndent(indent);
        for (const Step& step : steps) {
            // A flush is recognised by its negative number, so the text of such a step is not
            // used.
            if (step.second < 0) {
                FlushLine();
            } else {
                AddText(step.first.c_str(), step.second != 0);
            }
        }
    }
};

std::vector<std::string> BuildLines(PieceFormat& format, int32_t width) {
    LinesVariable variable;
    // The target and the width have to be set before Save, which starts the writing.
    format.Channel().SetVariable(&variable);
    format.Channel().SetWidth(width);
    DocContent content;
    format.Save(content);
    return variable.Lines();
}

}  // namespace

TEST(DocChannelTest, SaveToVariableReplacesItsValueAndCountsLines) {
    DocEntry entry("X");
    // Six old lines against five new ones: a leftover sixth would show in the comparison.
    LinesVariable variable({"old 1", "old 2", "old 3", "old 4", "old 5", "old 6"});
    const DocTransfer result = entry.Save(DocEntry::kHtml, "", &variable, 0, false, "");
    EXPECT_STREQ("OK", result.status);
    EXPECT_EQ(5, result.lineCount);
    EXPECT_EQ(
        (std::vector<std::string>{"<HTML>", "<HEAD>", "</HEAD>", "<BODY> </BODY>", "</HTML>"}),
        variable.Lines());
}

TEST(DocChannelTest, LoadFromEmptyVariableGivesEmptyDocumentWithOneEmptyName) {
    DocEntry entry("X");
    // Loading without append discards this text even though the variable has no lines.
    entry.Content().AddText("old");
    LinesVariable variable;
    const DocTransfer result = entry.Load(DocEntry::kHtml, "", &variable, false, false);
    EXPECT_STREQ("OK", result.status);
    EXPECT_EQ(0, result.lineCount);
    EXPECT_EQ(0, entry.Content().ElementCount());
    EXPECT_EQ(1, entry.Content().FileNames().GetCount());
    EXPECT_STREQ("", entry.Content().GetFileName());
}

TEST(DocChannelTest, FileRoundTripAndFileErrors) {
    TempDirectory directory;
    DocEntry entry("X");
    entry.Content().AddText("a");
    // Opens a bold range with nothing in it.
    entry.Content().AddBold(true);
    const std::string path = directory.Path("doc.txt");
    DocTransfer result = entry.Save(DocEntry::kInternal, path.c_str(), nullptr, 0, false, "");
    EXPECT_STREQ("OK", result.status);
    EXPECT_EQ(1, result.lineCount);  // the empty bold range is dropped by the check pass
    EXPECT_EQ("TXT a\n", directory.Read("doc.txt"));

    DocEntry loaded("Y");
    result = loaded.Load(DocEntry::kInternal, path.c_str(), nullptr, false, false);
    EXPECT_STREQ("OK", result.status);
    EXPECT_EQ("a", Describe(loaded.Content()));
    EXPECT_STREQ(path.c_str(), loaded.Content().GetFileName());

    const std::string missing = directory.Path("none/doc.txt");
    // Another empty range: its absence after the failed save shows that the check pass ran
    // although the file could not be opened.
    entry.Content().AddItalic(true);
    result = entry.Save(DocEntry::kHtml, missing.c_str(), nullptr, 0, false, "");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The reason after it comes from the system and is only required to be there.
    EXPECT_EQ(0, std::string(result.status).rfind(missing + ": ", 0)) << result.status;
    EXPECT_GT(std::string(result.status).size(), missing.size() + 2);
    EXPECT_EQ("a", Describe(entry.Content()));  // normalised all the same

    result = loaded.Load(DocEntry::kHtml, missing.c_str(), nullptr, false, false);
    EXPECT_EQ(0, std::string(result.status).rfind(missing + ": ", 0)) << result.status;
    // The document held "a" before, so a failed load leaves it empty.
    EXPECT_EQ(0, loaded.Content().ElementCount());

    // A device that takes no bytes fails a short save when the file is closed and a long one
    // while it is written.
    result = entry.Save(DocEntry::kAscii, "/dev/full", nullptr, 0, false, "");
    EXPECT_STREQ("/dev/full: No space left on device", result.status);
    // At least 80,000 bytes, too many to wait in a usual stream buffer until the file is closed.
    for (int i = 0; i < 20000; ++i) {
        entry.Content().AddText("word");
    }
    result = entry.Save(DocEntry::kAscii, "/dev/full", nullptr, 0, false, "");
    EXPECT_STREQ("/dev/full: No space left on device", result.status);

    for (const int32_t code : {-1, 4}) {
        EXPECT_STREQ("Unknown document format",
                     entry.Save(code, path.c_str(), nullptr, 0, false, "").status);
        EXPECT_STREQ("Unknown document format",
                     loaded.Load(code, path.c_str(), nullptr, false, false).status);
    }
    // An unknown code is rejected before the file is opened for writing, so the first save is
    // still intact.
    EXPECT_EQ("TXT a\n", directory.Read("doc.txt"));
}

TEST(DocChannelTest, LoadWithAppendMergesIntoTheDocument) {
    DocEntry entry("X");
    entry.Content().AddText("first");
    doctest::LoadLines(entry, DocEntry::kInternal, {"TXT second"});
    EXPECT_EQ("second", Describe(entry.Content()));
    LinesVariable variable({"TXT third"});
    entry.Load(DocEntry::kInternal, "", &variable, false, true);
    // The appended part is introduced by a file mark, whose name is empty because the text came
    // from a variable.
    EXPECT_EQ("second FM: third", Describe(entry.Content()));
}

TEST(DocLineBuilderTest, BreaksAtTheLastBlankThatFits) {
    PieceFormat format;
    std::string words;
    for (int i = 0; i < 40; ++i) {
        words += i == 0 ? "word" : " word";
    }
    format.steps = {{words, 1}, {"", -1}, {std::string(40, 'x') + " y", 1}};
    // Six times "word " is exactly 30 characters, so the blank at the break stays on the full
    // line.
    const auto lines = BuildLines(format, 10);  // raised to 30
    // Guards the index size() - 2 used further down.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("word word word word word word ", lines[0]);  // 30 characters, blank included
    for (const std::string& line : lines) {
        // The longest line allowed is the unbreakable run of 40 plus its blank.
        EXPECT_LE(line.size(), 41u) << line;
    }
    EXPECT_EQ(std::string(40, 'x') + " ", lines[lines.size() - 2]);
    EXPECT_EQ("y", lines.back());
}

TEST(DocLineBuilderTest, FlushesWriteEmptyLinesOnlyAfterOutput) {
    PieceFormat format;
    // The two leading flushes write nothing. After "a" the first one ends the line and the second
    // adds an empty one; "c" is tight and joins "b".
    format.steps = {{"", -1}, {"", -1}, {"a", 1}, {"", -1}, {"", -1}, {"b", 1}, {"c", 0}};
    EXPECT_EQ((std::vector<std::string>{"a", "", "bc"}), BuildLines(format, 30));
}

TEST(DocLineBuilderTest, IndentedLinesEndOnWordsLongerThanTheLine) {
    // Blanks of the indent are no place to break: a word that does not fit after them stands
    // on a line of its own instead of emptying the pending line over and over.
    PieceFormat format;
    format.indent = 8;
    format.steps = {{"", -1}, {"a", 1}, {std::string(50, '-'), 1}, {"b c", 1}};
    // Placed before the flush, this word gives it a line to end, so that "a" begins on an indented
    // line: 8 blanks of indent and one separating blank.
    format.steps.insert(format.steps.begin(), {"start", 1});
    const auto lines = BuildLines(format, 30);
    EXPECT_EQ((std::vector<std::string>{"start", "         a ", "         " + std::string(50, '-'),
                                        "          b c"}),
              lines);

    PieceFormat deep;
    deep.indent = 100;  // more than the width
    deep.steps = {{"x", 1}, {"", -1}, {"y z", 1}, {"", -1}};
    const auto deepLines = BuildLines(deep, 30);
    ASSERT_EQ(4u, deepLines.size());
    // The indent is held at 29, and the separating blank makes 30. The "z" no longer fits after "y
    // " and starts its own line with the indent alone.
    EXPECT_EQ(std::string(30, ' ') + "y ", deepLines[1]);
    EXPECT_EQ(std::string(29, ' ') + "z", deepLines[2]);
}

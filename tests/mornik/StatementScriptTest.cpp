/*
 * Checks how a script of SQL text is cut into statements, how its lines appear in the message
 * pane, and how it is read from and written to files. A script is filled from a text or a file,
 * rewound, and then asked for one statement after another until none is left. The pane passed
 * along receives the source lines as they are taken, so one run yields both the statements and the
 * log.
 */
#include "programs/mornik/StatementScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "programs/mornik/MessagePane.h"
#include "support/TempDirectory.h"

namespace mornik {
namespace {

// Rewinds first, so a second call on the same script starts at its beginning again and adds its
// lines to the same pane.
std::vector<std::string> Statements(StatementScript& script, MessagePane& pane) {
    std::vector<std::string> statements;
    script.Rewind();
    while (const std::optional<std::string> statement = script.NextStatement(pane)) {
        statements.push_back(*statement);
    }
    return statements;
}

// The pane has no view attached; it then merely collects the lines.
std::vector<std::string> StatementsOf(const std::string& text) {
    StatementScript script;
    script.SetFromText(text);
    MessagePane pane;
    return Statements(script, pane);
}

TEST(StatementScriptTest, SplitsAtEachSemicolonOutsideQuotes) {
    using List = std::vector<std::string>;
    // Each piece of a statement taken from a line loses its leading blanks and gains one blank at
    // its end, which keeps words of different lines apart. So "SELECT a", "  FROM t" joins to
    // "SELECT a FROM t ", and a blank before the semicolon leaves two at the end.
    const struct {
        const char* text;
        List statements;
    } cases[] = {
        // Every statement of a line runs, not only the first.
        {"SELECT a FROM t; SELECT b FROM u", {"SELECT a FROM t ", "SELECT b FROM u "}},
        {"SELECT a FROM t;\r\nSELECT b FROM u;\r\n", {"SELECT a FROM t ", "SELECT b FROM u "}},
        {"SELECT a\r\n  FROM t\r\n  WHERE a = 1", {"SELECT a FROM t WHERE a = 1 "}},
        {"  -- a comment\r\nSELECT 1;  -- after\r\n\r\n", {"SELECT 1 "}},
        {"INSERT INTO t VALUES ('a;b');", {"INSERT INTO t VALUES ('a;b') "}},
        // The other quote character inside a quoted part is an ordinary character.
        {"SELECT \"it's\" ; SELECT 'say \"x;\"'", {"SELECT \"it's\"  ", "SELECT 'say \"x;\"' "}},
        {"SELECT 'it''s;' FROM t;", {"SELECT 'it''s;' FROM t "}},
        // A quoted part goes on over the line end.
        {"SELECT 'a\n-- b;' ; SELECT 2", {"SELECT 'a -- b;'  ", "SELECT 2 "}},
        {"SELECT\ta\nFROM t", {"SELECT a FROM t "}},
        // Empty statements are passed over.
        {" ; ;\n;\nSELECT 1", {"SELECT 1 "}},
        {" ; ;", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatementsOf(c.text), c.statements) << c.text;
    }
}

TEST(StatementScriptTest, ShowsEachSourceLineOnceAsItIsTaken) {
    StatementScript script;
    // Four source lines: the comment shows although it yields no statement, and the second line
    // shows once although it yields two.
    script.SetFromText("-- note\nSELECT 1; SELECT 2;\n   \nSELECT 3");
    MessagePane pane;
    EXPECT_EQ(Statements(script, pane).size(), 3u);
    ASSERT_EQ(pane.Lines().size(), 3u) << "the blank line shows nothing";
    EXPECT_TRUE(pane.Lines()[0].text.ends_with("  -- note"));
    EXPECT_EQ(pane.Lines()[0].kind, 1);
    EXPECT_TRUE(pane.Lines()[1].text.ends_with("  SELECT 1; SELECT 2;"));
    EXPECT_TRUE(pane.Lines()[2].text.ends_with("  SELECT 3"));

    // An empty text keeps the script; running it again gives the same statements.
    script.SetFromText("");
    EXPECT_EQ(Statements(script, pane),
              (std::vector<std::string>{"SELECT 1 ", "SELECT 2 ", "SELECT 3 "}));
}

TEST(StatementScriptTest, FilesKeepEveryLine) {
    TempDirectory directory;
    const std::string path = directory.Path("script.sql");
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before ReadFile opens it. The text mixes both line ends, holds a tab and has no final line
    // end.
    std::ofstream(path, std::ios::binary) << "SELECT 1;\r\nSELECT\t2;\nSELECT 3";
    StatementScript script;
    ASSERT_TRUE(script.ReadFile(path));
    EXPECT_EQ(script.Lines(), (std::vector<std::string>{"SELECT 1;", "SELECT 2;", "SELECT 3"}));
    // ToText ends each line with CR LF, the last one too, while WriteFile below uses LF alone.
    EXPECT_EQ(script.ToText(), "SELECT 1;\r\nSELECT 2;\r\nSELECT 3\r\n");

    const std::string copy = directory.Path("copy.sql");
    ASSERT_TRUE(script.WriteFile(copy));
    EXPECT_EQ(ReadFileBytes(copy), "SELECT 1;\nSELECT 2;\nSELECT 3\n");

    EXPECT_FALSE(script.ReadFile(directory.Path("missing.sql")));
    // The first line is acceptable and the second one byte too long, so a reader that stored lines
    // as it went would leave one line behind instead of three.
    std::ofstream(path, std::ios::binary) << "SELECT 1;\n"
                                          << std::string(StatementScript::kMaxLineBytes + 1, 'x');
    EXPECT_FALSE(script.ReadFile(path)) << "an overlong line refuses the file";
    EXPECT_EQ(script.Lines().size(), 3u) << "the lines stay as they were";
    EXPECT_FALSE(script.WriteFile(directory.Path("no/such/dir.sql")));
}

}  // namespace
}  // namespace mornik

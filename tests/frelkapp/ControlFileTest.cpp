/*
 * Writes control files to a temporary folder, lets a document read them and checks the settings,
 * entries, command ids and messages that result. Settings keep their raw text and are evaluated
 * against the document at each read, which is why registry references can change after loading. A
 * fixture's document is loaded repeatedly and starts anew each time, whereas the host's messages
 * and commands pile up until a test clears them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryValue.h"
#include "frelkapp/RecordingControlFileHost.h"
#include "programs/windowed/frelkapp/ApplicationEntry.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"

namespace {

using Lines = std::vector<std::string>;

// Ends each line with a newline, the last one too. The failure messages use it as well, to show
// the file that was read.
std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

class ControlFileTest : public ::testing::Test {
protected:
    // Reads the lines as a control file.
    void Read(const Lines& lines) {
        // The same name serves every call, so a test that reads twice reloads one path into the
        // same document.
        document.LoadControlFile(directory.Write("app.ctl", Joined(lines)));
    }
    std::string Title() const { return document.title.GetText(document); }

    TempDirectory directory;
    // Must stand before the document, which is constructed with a reference to it.
    RecordingControlFileHost host;
    CFrelkAppDoc document{host};
};

TEST_F(ControlFileTest, ReadsSettingsAndApplications) {
    // Blanks around keyword and value are dropped and keywords match in any case. SCRIPT opens an
    // entry, and the NAME, KEY and CD lines after it belong to that entry until the next SCRIPT.
    Read({"  title = My tools ", "; a comment", "* another", "", "LOGFILE=/tmp/app.log",
          "MAXLOGLINES=40", "timestamp=true", "SCRIPT=/apps/report.frk", "NAME = Report",
          "KEY = F1", "CD=/work", "SCRIPT=\"/apps/two words.frk\"", "KEY=F12", "INVISIBLE=TRUE",
          "HELP=/help/two.chm"});
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(Title(), "My tools");
    EXPECT_EQ(document.logFile.GetRawText(), "/tmp/app.log");
    EXPECT_EQ(document.maxLogLines.GetNumber(document), 40);
    EXPECT_TRUE(document.timestamp.IsTrue(document));
    const auto& entries = document.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->GetMenuText(document), "Report\tF1");
    EXPECT_EQ(entries[0]->currentDirectory.GetRawText(), "/work");
    // Quotes stay part of a value.
    EXPECT_EQ(entries[1]->script.GetRawText(), "\"/apps/two words.frk\"");
    EXPECT_EQ(entries[1]->GetFunctionKey(), ApplicationEntry::kF12);
    // Without a NAME the help name comes from the script's file name, here without the quotes that
    // the raw value keeps.
    EXPECT_EQ(entries[1]->GetHelpName(document), "two words help");
    // Command ids count from 5000 and help ids from 6000 by the entry's position, so the second
    // entry's help is 6001.
    EXPECT_EQ(entries[0]->commandId, 5000);
    EXPECT_EQ(entries[1]->helpCommandId, 6001);
    // The invisible entry is counted too.
    EXPECT_EQ(host.menuEntries, 2u);
    EXPECT_EQ(document.GetControlFileName(), directory.Path("app.ctl"));
}

TEST_F(ControlFileTest, AnEmptyTitleStaysEmpty) {
    Read({"TITLE=", "SCRIPT=/a.frk"});
    EXPECT_EQ(Title(), "");
}

// Each line stops the reading with its message; the line after it is not read.
TEST_F(ControlFileTest, LinesInErrorStopTheReading) {
    // Key names are exact: "f1" fails for its case and "F13" lies past F12. REGERROR takes only
    // "TRUE" in capitals, unlike TIMESTAMP, which accepts "true". NAME needs a SCRIPT before it to
    // belong to.
    const struct {
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {{"SCRIPT=/a.frk", "KEY=f1"}, "Illegal Accelerator Key Value: KEY=f1"},
        {{"SCRIPT=/a.frk", "KEY=F13"}, "Illegal Accelerator Key Value: KEY=F13"},
        {{"REGERROR=FALSE"}, "Illegal line read: REGERROR=FALSE"},
        {{"REGERROR=true"}, "Illegal line read: REGERROR=true"},
        {{"NAME=Early", "SCRIPT=/a.frk"}, "Illegal line read: NAME=Early"},
        {{"COLOUR=red"}, "Illegal line read: COLOUR=red"},
        {{"TITLE Mine"}, "Missing equal sign: TITLE Mine"},
    };
    for (const auto& c : cases) {
        // One host serves all cases, so what the case before left has to go first.
        host.messages.clear();
        host.titleUpdates = 0;
        Lines lines = c.lines;
        lines.push_back("TITLE=after the error");
        Read(lines);
        ASSERT_FALSE(host.messages.empty()) << c.message;
        // Only the first message is compared, because a case without a SCRIPT also brings the
        // message that none is defined.
        EXPECT_EQ(host.messages.front(), c.message);
        EXPECT_NE(Title(), "after the error") << c.message;
        // The window title is updated even when the reading stopped early.
        EXPECT_GE(host.titleUpdates, 1) << c.message;
    }
}

TEST_F(ControlFileTest, ApplicationsAndLinesAreBounded) {
    Lines lines;
    // The bound is inclusive to write one script too many: s0 to s1000 are 1001 lines, of which
    // s1000 is refused.
    for (size_t n = 0; n <= CFrelkAppDoc::kMaxEntries; ++n) {
        lines.push_back("SCRIPT=/s" + std::to_string(n) + ".frk");
    }
    Read(lines);
    EXPECT_EQ(host.messages, Lines{"Too many SCRIPTs in control file: SCRIPT=/s1000.frk"});
    EXPECT_EQ(document.GetEntries().size(), CFrelkAppDoc::kMaxEntries);
    // The last of 1000 entries has position 999 and so help id 6999. Its command id is 5999, just
    // below the first help id; a larger kMaxEntries would make the two ranges overlap.
    EXPECT_EQ(document.GetEntries().back()->helpCommandId, 6999);

    host.messages.clear();
    // "TITLE=" adds 6 characters to a value that already has the full line length, so the line is
    // too long. The entry read before it stays.
    Read({"SCRIPT=/a.frk", "TITLE=" + std::string(CFrelkAppDoc::kMaxLineLength, 'x')});
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages[0].rfind("Control File Error: ", 0), 0u) << host.messages[0];
    EXPECT_EQ(document.GetEntries().size(), 1u);
}

TEST_F(ControlFileTest, EntriesBeforeAnErrorStayInEffect) {
    // KEY=f1 stops the reading, so /b.frk is never seen. The closing steps still run on what was
    // read: the only entry becomes the default and its AUTORUN starts command 5000.
    Read({"SCRIPT=/a.frk", "AUTORUN=TRUE", "KEY=f1", "SCRIPT=/b.frk"});
    ASSERT_EQ(document.GetEntries().size(), 1u);
    EXPECT_EQ(document.GetDefaultEntry(), document.GetEntries()[0].get());
    EXPECT_EQ(host.commands, std::vector<int32_t>{5000});
}

TEST_F(ControlFileTest, RegErrorTrueInAnyKeywordCaseSwitchesMessagesOn) {
    Read({"regerror=TRUE", "SCRIPT=/a.frk"});
    EXPECT_TRUE(document.regError);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ControlFileTest, AFileWithoutScriptsSaysSo) {
    Read({"TITLE=Nothing", "QUIET=TRUE"});
    EXPECT_EQ(host.messages, Lines{"No SCRIPTs defined in control file"});
    EXPECT_EQ(host.menuEntries, 0u);
    EXPECT_EQ(document.GetDefaultEntry(), nullptr);
}

TEST_F(ControlFileTest, AMissingFileIsAControlFileError) {
    document.LoadControlFile(directory.Path("missing.ctl"));
    // The closing check runs after a failed opening too and finds no entries, hence the second
    // message.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].rfind("Control File Error: ", 0), 0u) << host.messages[0];
    EXPECT_EQ(host.messages[1], "No SCRIPTs defined in control file");
}

TEST_F(ControlFileTest, TheFirstDefaultWinsAndWithoutOneTheFirstEntryIsIt) {
    Read({"SCRIPT=/a.frk", "SCRIPT=/b.frk", "DEFAULT=TRUE", "SCRIPT=/c.frk", "DEFAULT=TRUE"});
    const auto& entries = document.GetEntries();
    EXPECT_EQ(document.GetDefaultEntry(), entries[1].get());
    // The later claim is withdrawn in the entry itself, so at most one entry says it is the
    // default.
    EXPECT_EQ(entries[2]->isDefault.GetRawText(), "FALSE");

    Read({"SCRIPT=/a.frk", "SCRIPT=/b.frk"});
    EXPECT_EQ(document.GetDefaultEntry(), document.GetEntries()[0].get());
    // The chosen entry is marked as well, so code that asks the entry gets the same answer as code
    // that asks the document.
    EXPECT_TRUE(document.GetEntries()[0]->isDefault.IsTrue(document));
}

TEST_F(ControlFileTest, AutoRunStartsOnlyTheDefault) {
    Read({"SCRIPT=/a.frk", "AUTORUN=TRUE", "SCRIPT=/b.frk", "DEFAULT=TRUE"});
    // AUTORUN on an entry that is not the default is ignored without a message. The still empty
    // list also lets the check below see the second reading alone.
    EXPECT_TRUE(host.commands.empty());
    Read({"SCRIPT=/a.frk", "SCRIPT=/b.frk", "DEFAULT=TRUE", "AUTORUN=true"});
    EXPECT_EQ(host.commands, std::vector<int32_t>{5001});
}

// Whether the line "TITLE=read" inside the blocks is read. A line inside a false block stays off
// whatever a block nested in it says.
TEST_F(ControlFileTest, ConditionalBlocks) {
    // Comparison ignores case and the quotes around a value. An ELSE without an IF is accepted,
    // and lines in a false block are not even checked, so "BROKEN LINE" brings no message. With IF
    // FALSE, IF FALSE, ELSE the inner block turns on but the outer keeps the title unread; with IF
    // TRUE outside, the same inner lines read it.
    const struct {
        std::vector<std::string> lines;
        bool read;
    } cases[] = {
        {{"IF TRUE", "TITLE=read", "ENDIF"}, true},
        {{"if false", "TITLE=read", "endif"}, false},
        {{"IF FALSE", "ELSE", "TITLE=read", "ENDIF"}, true},
        {{"IF FALSE", "IF TRUE", "TITLE=read", "ENDIF", "ENDIF"}, false},
        {{"IF FALSE", "IF FALSE", "ELSE", "TITLE=read", "ENDIF", "ENDIF"}, false},
        {{"IF TRUE", "IF FALSE", "ELSE", "TITLE=read", "ENDIF", "ENDIF"}, true},
        {{"IF FALSE", "ENDIF", "TITLE=read"}, true},
        {{"ELSE", "ENDIF", "TITLE=read"}, true},
        {{"IF a<>b", "TITLE=read", "ENDIF"}, true},
        {{"IF A = a", "TITLE=read", "ENDIF"}, true},
        {{"IF \"x y\" = \"X Y\"", "TITLE=read", "ENDIF"}, true},
        {{"IF \"true\"", "TITLE=read", "ENDIF"}, true},
        {{"IF a = b", "TITLE=read", "ENDIF"}, false},
        {{"IF FALSE", "; comment", "", "BROKEN LINE", "ENDIF", "TITLE=read"}, true},
    };
    for (const auto& c : cases) {
        host.messages.clear();
        Lines lines = c.lines;
        // Prevents the message about missing SCRIPTs, since each case must end without messages.
        lines.push_back("SCRIPT=/a.frk");
        Read(lines);
        // A false case after a true one passes only because each load resets the title.
        EXPECT_EQ(Title() == "read", c.read) << Joined(c.lines);
        EXPECT_TRUE(host.messages.empty()) << Joined(c.lines) << host.messages.front();
    }
}

TEST_F(ControlFileTest, AConditionWithoutOperatorIsReportedAndTestsEquality) {
    // The illegal operator does not stop the reading. The condition falls back to comparing a with
    // b, which differ, so the block is skipped; the SCRIPT after it is still read, or a second
    // message would follow.
    Read({"IF a > b", "TITLE=read", "ENDIF", "SCRIPT=/a.frk"});
    EXPECT_EQ(host.messages, Lines{"Illegal condition: a > b"});
    EXPECT_NE(Title(), "read");
}

class RegistryReferenceTest : public ControlFileTest {
protected:
    static constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\Software\\Kelvaro\\FrelkApp";

    void SetUp() override {
        RegistryValue number;
        number.SetDword(7);
        RegistryAccess::SetValue(kKey, "Count", number, nullptr, true, false);
        RegistryValue text;
        text.SetString("/srv/apps");
        // The empty name stores the key's default value, which a reference without a colon reads.
        RegistryAccess::SetValue(kKey, "", text, nullptr, true, true);
        RegistryValue expandable;
        expandable.SetExpandString("%FRELKAPP_TEST_HOME%/bin");
        RegistryAccess::SetValue(kKey, "Bin", expandable, nullptr, true, true);
        // Set after the value is stored, so the percent name can only be resolved when the value
        // is read.
        setenv("FRELKAPP_TEST_HOME", "/home/tester", 1);
    }
    // The environment belongs to the process, so the variable would otherwise reach later tests.
    void TearDown() override { unsetenv("FRELKAPP_TEST_HOME"); }

    std::string Expanded(const std::string& text) { return document.Expand(text); }

    TemporaryRegistry registry;
};

TEST_F(RegistryReferenceTest, ReferencesAreReplacedByTheirValues) {
    const std::string key = kKey;
    EXPECT_EQ(Expanded("n=[" + key + ":Count]"), "n=7");
    // Blanks just inside the brackets and around the value name are dropped.
    EXPECT_EQ(Expanded("[ " + key + ": Count ]!"), "7!");
    // A blank before the colon stays part of the key path.
    EXPECT_EQ(Expanded("[" + key + " :Count]!"), "!");
    EXPECT_EQ(Expanded("[" + key + "]/x.frk"), "/srv/apps/x.frk");
    EXPECT_EQ(Expanded("[" + key + ":Bin]"), "/home/tester/bin");
    // A bracket that is never closed is plain text.
    EXPECT_EQ(Expanded("a [b"), "a [b");
    // The failed "[x]" becomes empty, while the unclosed reference after it stays as written.
    EXPECT_EQ(Expanded("[x] and [" + key + ":Count"), " and [" + key + ":Count");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RegistryReferenceTest, ConditionsAndValuesReadTheRegistryEachTime) {
    // The condition is decided once, while loading, when Count is 7. The title keeps its
    // reference, so it follows the later change to -8 without a reload.
    Read({"IF [" + std::string(kKey) + ":Count] = 7", "TITLE=[" + std::string(kKey) + ":Count]",
          "ENDIF", "SCRIPT=/a.frk"});
    EXPECT_EQ(Title(), "7");
    RegistryValue number;
    number.SetDword(-8);
    RegistryAccess::SetValue(kKey, "Count", number, nullptr, true, true);
    EXPECT_EQ(Title(), "-8");
}

TEST_F(RegistryReferenceTest, AFailingReferenceIsReportedAtEachReadWhenAskedFor) {
    const std::string missing = std::string("[") + kKey + ":Nothing]";
    Read({"TITLE=<" + missing + ">", "SCRIPT=/a.frk"});
    EXPECT_EQ(Title(), "<>");
    EXPECT_TRUE(host.messages.empty());

    Read({"REGERROR=TRUE", "TITLE=<" + missing + ">", "SCRIPT=/a.frk"});
    // Drops whatever the load reported, so the two reads below are counted alone: one message for
    // each, since a failure is not remembered.
    host.messages.clear();
    EXPECT_EQ(Title(), "<>");
    EXPECT_EQ(Title(), "<>");
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].rfind(
                  "Error reading registry key [" + std::string(kKey) + ":Nothing] - ", 0),
              0u)
        << host.messages[0];
    // REGERROR is still on from the last load, so a direct expansion reports as well and yields
    // empty text.
    EXPECT_EQ(Expanded("[HKEY_NOWHERE\\x]"), "");
    EXPECT_EQ(host.messages.back(),
              "Error reading registry key [HKEY_NOWHERE\\x] - Illegal registry top key name: "
              "HKEY_NOWHERE");
}

TEST(ApplicationEntryNames, FollowTheScriptWhenNoNameIsGiven) {
    RecordingControlFileHost host;
    const CFrelkAppDoc document(host);
    const struct {
        const char* script;
        const char* displayName;
    } cases[] = {{"/apps/report.v2.frk", "report.v2"},
                 {"C:\\apps\\tool.frk", "tool"},
                 {"noextension", "noextension"},
                 {"/apps/.hidden", ""}};
    for (const auto& c : cases) {
        const ApplicationEntry entry(c.script);
        EXPECT_EQ(entry.GetDisplayName(document), c.displayName) << c.script;
    }
}

TEST(ApplicationEntryHelp, ChmInAnyCaseIsHtmlHelp) {
    EXPECT_TRUE(ApplicationEntry::IsHtmlHelp("/help/app.chm"));
    EXPECT_TRUE(ApplicationEntry::IsHtmlHelp("/help/app.CHM"));
    // Without a dot the whole text counts as the extension, so "chm" matches and "/help/chm" does
    // not.
    EXPECT_TRUE(ApplicationEntry::IsHtmlHelp("chm"));
    EXPECT_FALSE(ApplicationEntry::IsHtmlHelp("/help/app.hlp"));
    EXPECT_FALSE(ApplicationEntry::IsHtmlHelp("/help/chm"));
}

}  // namespace

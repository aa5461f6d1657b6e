#include "engine/ParmStatements.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/EngineScript.h"
#include "language/OptionSetterActions.h"
#include "support/TempDirectory.h"

namespace {

TEST(ParmSets, NamesIgnoreCaseButNotBlanks) {
    ProgramEnvironment environment;
    TextString status;
    environment.SetParmValue(status, "x ", "a", "", "1");
    EXPECT_STREQ(status.GetText(), "Unknown Parm set 'x '");

    const TextString none;
    environment.OpenParmSet(status, "mySet", none, none, none, none, false, false, true, false,
                            true);
    EXPECT_STREQ(status.GetText(), "OK");
    environment.SetParmValue(status, "MYSET", "Name", "", "v");
    EXPECT_STREQ(status.GetText(), "OK");
    EXPECT_STREQ(environment.GetParmValue("myset", "NAME", "").GetText(), "v");
    EXPECT_STREQ(environment.GetParmValue("myset ", "NAME", "").GetText(), "");
    EXPECT_STREQ(environment.FindParmSet("MySet")->GetName().GetText(), "MYSET");

    // A second opening replaces the set and its values.
    environment.OpenParmSet(status, "MYSET", none, none, none, none, false, false, true, false,
                            true);
    EXPECT_STREQ(environment.GetParmValue("myset", "Name", "").GetText(), "");
    environment.CloseParmSet("mySET");
    EXPECT_EQ(environment.FindParmSet("MYSET"), nullptr);
    environment.CloseParmSet("MYSET");
}

TEST(ParmSets, DefineOpensASetWithoutNoCase) {
    ProgramEnvironment environment;
    environment.DefineParm("new", "Name", "", "default");
    ASSERT_NE(environment.FindParmSet("NEW"), nullptr);
    EXPECT_STREQ(environment.GetParmValue("new", "Name", "").GetText(), "default");
    EXPECT_STREQ(environment.GetParmValue("new", "NAME", "").GetText(), "");
}

class ParmStatementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        script.Bind("prog      ::= stmt ...", nullptr);
        script.Bind("stmt      ::= 'PARM' parm ';' | get ';'", nullptr);
        script.Bind("parm      ::= folder | define | set | close", nullptr);
        script.Bind("folder    ::= 'FOLDER' <string> [ folderopt ... ]", ParmStatements::Folder);
        script.Bind("folderopt ::= file | nosave | group | nocase", nullptr);
        script.BindAction<ParmFileAction>("file      ::= 'FILE' <string>");
        script.BindAction<ParmNosaveAction>("nosave    ::= 'NOSAVE'");
        script.BindAction<ParmGroupAction>("group     ::= 'GROUP' <string>");
        script.BindAction<ParmNocaseAction>("nocase    ::= 'NOCASE'");
        script.Bind("define    ::= 'DEFINE' <string> 'NAME' <string> [ defopt ... ]",
                    ParmStatements::Define);
        script.Bind("defopt    ::= group | value", nullptr);
        script.BindAction<ParmValueAction>("value     ::= 'VALUE' <string>");
        script.Bind("set       ::= 'SET' <string> 'NAME' <string> [ setopt ... ]",
                    ParmStatements::Set);
        script.Bind("setopt    ::= group | status | value", nullptr);
        script.BindAction<ParmStatusAction>("status    ::= 'STATUS' <name>");
        script.Bind("close     ::= 'CLOSE' <string>", ParmStatements::Close);
        script.Bind("get       ::= 'GET' <name> <string> <string> [ getgroup ]",
                    [](Action& action, ProgramEnvironment& environment) {
                        ParmStatements::GetParm(action, environment);
                        TextString value;
                        action.PopText(value);
                        action.PopReference()->SetText(value);
                    });
        script.BindAction<GetparmGroupAction>("getgroup  ::= 'GROUP' <string>");
        script.LinkSyntax();
    }
    std::string Path(const char* name) const { return directory.Path(name); }

    TempDirectory directory;
    EngineScript script;
};

TEST_F(ParmStatementsTest, SetsReadAndWriteTheirFiles) {
    directory.Write("kept.ini", "[g]\nsize=1\n");
    const std::string text =
        "PARM FOLDER \"kept\" FILE \"" + Path("kept.ini") + "\" NOCASE;" +
        "PARM FOLDER \"scratch\" FILE \"" + Path("scratch.ini") + "\" NOSAVE;" +
        "PARM SET \"kept\" NAME \"SIZE\" GROUP \"g\" VALUE \"2\" STATUS S1;" +
        "PARM SET \"unknown\" NAME \"x\" STATUS S2;" + "PARM SET \"scratch\" NAME \"x\";" +
        "GET OLD \"kept\" \"size\" GROUP \"g\";" + "GET NONE \"kept\" \"size\";" +
        "PARM DEFINE \"fresh\" NAME \"p\" VALUE \"d\";" + "GET DEF \"fresh\" \"p\";" +
        "PARM CLOSE \"kept\"; PARM CLOSE \"scratch\";";
    ASSERT_EQ(script.Run(text.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "OK");
    EXPECT_EQ(script.Lines("S2"), "Unknown Parm set 'unknown'");
    EXPECT_EQ(script.Lines("OLD"), "2");
    EXPECT_EQ(script.Lines("NONE"), "");
    EXPECT_EQ(script.Lines("DEF"), "d");
    EXPECT_EQ(directory.Read("kept.ini"), "[g]\nsize=2\n");
    EXPECT_FALSE(directory.Exists("scratch.ini"));
}

}  // namespace

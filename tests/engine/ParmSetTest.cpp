/*
 * Checks named sets of parameters, first directly on a ParmSetList and then through the PARM
 * statements and GETPARM of a script. Values are addressed by set, name and group; writing reports
 * its outcome in a status text, while reading something absent gives an empty text. The script
 * test also looks at the files behind the sets after the run.
 */
#include "datastores/statements/ParmSetList.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"
#include "support/TempDirectory.h"

namespace {

TEST(ParmSets, NamesIgnoreCaseButNotBlanks) {
    ParmSetList environment;
    TextString status;
    environment.SetParmValue(status, "x ", "a", "", "1");
    EXPECT_STREQ(status.GetText(), "Unknown Parm set 'x '");

    const TextString none;
    // This set ignores case in its parameter names too: the value written as "Name" is read as
    // "NAME".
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
    // Closing a set that is already closed must do no harm.
    environment.CloseParmSet("MYSET");
}

// The set is found as "NEW" because set names ignore case, but its parameter "Name" is not found
// as "NAME".
TEST(ParmSets, DefineOpensASetWithoutNoCase) {
    ParmSetList environment;
    environment.DefineParm("new", "Name", "", "default");
    ASSERT_NE(environment.FindParmSet("NEW"), nullptr);
    EXPECT_STREQ(environment.GetParmValue("new", "Name", "").GetText(), "default");
    EXPECT_STREQ(environment.GetParmValue("new", "NAME", "").GetText(), "");
}

class ParmStatementsTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return directory.Path(name); }

    // Declared before the script, so it is destroyed after it and the files' directory outlasts
    // the interpreter.
    TempDirectory directory;
    InterpreterCoreScript script;
};

TEST_F(ParmStatementsTest, SetsReadAndWriteTheirFiles) {
    directory.Write("kept.ini", "[g]\nsize=1\n");
    const std::string text =
        "PARM FOLDER \"kept\" FILE \"" + Path("kept.ini") + "\" NOCASE;" +
        "PARM FOLDER \"scratch\" FILE \"" + Path("scratch.ini") + "\" NOSAVE;" +
        "PARM SET \"kept\" NAME \"SIZE\" GROUP \"g\" VALUE \"2\" STATUS S1;" +
        "PARM SET \"unknown\" NAME \"x\" STATUS S2;" + "PARM SET \"scratch\" NAME \"x\";" +
        "GOT = GETPARM(\"kept\", \"size\", \"g\");" + "NONE = GETPARM(\"kept\", \"size\");" +
        "PARM DEFINE \"fresh\" NAME \"p\" VALUE \"d\";" + "DEF = GETPARM(\"fresh\", \"p\");" +
        "PARM CLOSE \"kept\"; PARM CLOSE \"scratch\";";
    // The run succeeds despite the unknown set: that error only reaches the variable named after
    // STATUS.
    ASSERT_EQ(script.Run(text.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "OK");
    EXPECT_EQ(script.Lines("S2"), "Unknown Parm set 'unknown'");
    EXPECT_EQ(script.Lines("GOT"), "2");
    // Without GROUP the parameter in group g is not found.
    EXPECT_EQ(script.Lines("NONE"), "");
    EXPECT_EQ(script.Lines("DEF"), "d");
    // SIZE met the existing entry because of NOCASE, so its value changed while the file kept the
    // spelling "size".
    EXPECT_EQ(directory.Read("kept.ini"), "[g]\nsize=2\n");
    EXPECT_FALSE(directory.Exists("scratch.ini"));
}

}  // namespace

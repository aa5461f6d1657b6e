/*
 * Runs short scripts to check that DECRYPT brings back what ENCRYPT made, and that texts or codes
 * that do not fit come back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"

namespace {

TEST(ScrambleFunctionActions, DecryptUndoesEncrypt) {
    InterpreterCoreScript script;
    for (const char* text : {"plain", "with  two blanks ", "Grüße, 東京 ✓", "", "x"}) {
        const std::string run = std::string("T = \"") + text +
                                "\"; E = ENCRYPT(T, \"key 1\"); R = DECRYPT(E, \"key 1\");"
                                " W = DECRYPT(E, \"key 2\"); S = E <> T;";
        ASSERT_EQ(script.Run(run.c_str()), 0) << script.message.GetText();
        EXPECT_EQ(script.Variable("R").GetText().GetText(), std::string(text));
        // An empty text only has to survive the round trip; the coded form and the wrong key are
        // compared for the others.
        if (*text != 0) {
            EXPECT_NE(script.Variable("W").GetText().GetText(), std::string(text)) << text;
            EXPECT_STREQ(script.Variable("S").GetText().GetText(), "TRUE") << text;
        }
    }
}

TEST(ScrambleFunctionActions, PlainTextsAndWrongCodesPassUnchanged) {
    // Case and digits of the code both count: a near miss returns the second argument as it was.
    ExpectResults({
        {"DECRYPT(\"not coded at all\", \"k\")", "not coded at all"},
        {"XCRYPT(\"k5094680\", \"abc\")", "abc"},
        {"XCRYPT(\"K5094681\", \"abc\")", "abc"},
        {"XCRYPT(\"K5094680\", ENCRYPT(\"secret\", \"\")) = \"secret\"", "TRUE"},
    });
}

}  // namespace

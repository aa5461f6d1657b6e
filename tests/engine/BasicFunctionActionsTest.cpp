#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"

namespace {

TEST(BasicFunctionActions, Numbers) {
    ExpectResults({
        {"INT(-2.9)", "-2"},
        {"INT(\" 1 2 \")", "12"},
        {"FRAC(-2.75)", "-0.75"},
        {"FRAC(3)", "0"},
        {"FRAC(-3)", "0"},
        {"FRAC(-0.5)", "-0.5"},
        {"ABS(-2.5)", "2.5"},
        {"ABS(\"x\")", "0"},
        {"MOD(-7, 3)", "-1"},
        {"MOD(7, -3)", "1"},
        {"MOD(5, 0)", "0"},
        {"MOD(-2147483648, -1)", "0"},
        {"MOD(2147483647, 2)", "1"},
        {"LENGTH(\"abc\")", "3"},
        {"LENGTH(\"\")", "0"},
    });
}

// Millisecond times and database ids pass 2^31: INT and MOD are exact for every whole number a
// double holds, on each path the operands may take (literals, texts, variables).
TEST(BasicFunctionActions, IntAndModBeyondThirtyTwoBits) {
    ExpectResults({
        {"INT(3000000000.5)", "3000000000"},
        {"INT(-3000000000.5)", "-3000000000"},
        {"INT(\"1 700 000 000 123.9\")", "1700000000123"},
        {"INT(9007199254740991)", "9007199254740991"},
        {"MOD(1700000000123, 1000)", "123"},
        {"MOD(\"1700000000123\", 1000)", "123"},
        {"MOD(-1700000000123, 1000)", "-123"},
        {"MOD(1700000000123.9, 1000)", "123"},
        {"MOD(9007199254740991, 10)", "1"},
        {"MOD(\"1e19\", 7)", "3"},
        {"MOD(\"-1e19\", \"1e19\")", "0"},
        {"MOD(7, 5000000000)", "7"},
        {"MOD(5000000000, 0)", "0"},
    });
    InterpreterCoreScript script;
    ASSERT_EQ(script.Run("T = 1700000000123; D = 1000; R = MOD(T, D); S = MOD(T, 1000) + 1;"
                         "U = INT(T / 7);"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("R"), "123");
    EXPECT_EQ(script.Lines("S"), "124");
    EXPECT_EQ(script.Lines("U"), "242857142874");
}

TEST(BasicFunctionActions, CharactersAndHexadecimal) {
    ExpectResults({
        {"CHR(65)", "A"},
        {"CHR(321)", "A"},
        {"CHR(0)", " "},
        {"CHR(256)", " "},
        {"ASC(\"AB\")", "65"},
        {"ASC(\"\")", "0"},
        {"ASC(CHR(200))", "200"},
        {"HEX(255, 4)", "00FF"},
        {"HEX(4660, 2)", "34"},
        {"HEX(10, 0)", "A"},
        {"HEX(0, 0)", "0"},
        {"HEX(-1, 0)", "FFFFFFFF"},
        {"HEX(-1, 4)", "FFFF"},
        {"HEX(-1, -3)", "FFFFFFFF"},
        // Beyond 32 bits a number keeps its own digits; only the width cuts them.
        {"HEX(3000000000, 8)", "B2D05E00"},
        {"HEX(4294967296, 0)", "100000000"},
        {"HEX(4294967296, 8)", "00000000"},
        {"HEX(-3000000000, 0)", "FFFFFFFF4D2FA200"},
        {"DEC(\"0x1F\")", "31"},
        {"DEC(\"ff\")", "255"},
        {"DEC(\"\")", "0"},
        {"DEC(\"FFFFFFFF\")", "-1"},
        // Beyond 8 digits what HEX writes reads back as its number.
        {"DEC(\"1FFFFFFFF\")", "8589934591"},
        {"DEC(HEX(3000000000 * 1000, 0))", "3000000000000"},
        {"DEC(HEX(-3000000000, 0))", "-3000000000"},
        {"DEC(\"00000000FFFFFFFF\")", "-1"},
        {"DEC(\"1FFFFFFFFFFFFF\")", "9007199254740991"},
        {"HEX(DEC(\"1FFFFFFFFFFFFF\"), 0)", "1FFFFFFFFFFFFF"},
        {"HEX(-9007199254740991, 0)", "FFE0000000000001"},
        // -2^63 is held exactly.
        {"DEC(\"8000000000000000\")", "-9223372036854775808"},
        {"LENGTH(HEX(1, 1024)) & SUBSTR(HEX(1, 1024), 1023)", "102401"},
    });
}

// A value no number holds exactly, more than 64 bits or a 64-bit one a double rounds, stops the
// program rather than giving another number.
TEST(BasicFunctionActions, DecRefusesAValueNoNumberHolds) {
    for (const char* text : {"10000000000000000", "1FFFFFFFFFFFFFFF"}) {
        InterpreterCoreScript script;
        EXPECT_NE(script.Run((std::string("R = DEC(\"") + text + "\");").c_str()), 0) << text;
        EXPECT_EQ(script.message.GetText(), std::string("DEC cannot read ") + text +
                                                ": a number does not hold its value exactly");
    }
}

// From 2^53 on a number may stand for its neighbour (9007199254740993 is read as
// 9007199254740992), as DEC refuses to give one: HEX refuses to write it, rather than writing
// another number's digits; and a width beyond the widest result is refused, not capped.
TEST(BasicFunctionActions, HexRefusesWhatItCannotWriteExactly) {
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"HEX(9007199254740993, 0)",
         "HEX cannot write 9007199254740992: a number from 2^53 on does not hold its value "
         "exactly"},
        {"HEX(100000000000 * 1000000000, 0)",
         "HEX cannot write 100000000000000000000: a number from 2^53 on does not hold its "
         "value exactly"},
        {"HEX(DEC(\"8000000000000000\"), 0)",
         "HEX cannot write -9223372036854775808: a number from 2^53 on does not hold its "
         "value exactly"},
        {"HEX(1, 1025)", "HEX width 1025 is beyond 1024"},
        {"HEX(1, 2000000000)", "HEX width 2000000000 is beyond 1024"},
        {"HEX(1, \"9.5E18\")", "HEX width 9500000000000000000 is beyond 1024"},
    };
    for (const auto& c : cases) {
        InterpreterCoreScript script;
        EXPECT_NE(script.Run((std::string("R = ") + c.expression + ";").c_str()), 0)
            << c.expression;
        EXPECT_EQ(script.message.GetText(), std::string(c.message)) << c.expression;
    }
}

TEST(BasicFunctionActions, Colours) {
    ExpectResults({
        {"RGB(255, 0, 0)", "16711680"},
        {"RGB(300, -5, 128)", "16711808"},
        {"RED(16711680)", "255"},
        {"RED(-1)", "0"},
        {"RGREEN(RGB(1, 2, 3))", "2"},
        {"BLUE(16711808)", "128"},
    });
}

TEST(BasicFunctionActions, Format) {
    ExpectResults({
        {"FORMAT(3.14159, \"0000.00\")", "0003.14"},
        {"FORMAT(2.5, \"+99.9\")", " +2.5"},
        {"FORMAT(5, \"99\")", " 5"},
        {"FORMAT(-3.14159, \"x\")", "-3"},
    });
}

TEST(BasicFunctionActions, HashPlacesEqualKeysTogether) {
    ExpectResults({
        {"HASH(\"abc\", 0)", "0"},
        {"HASH(\"12\", 97) = HASH(\"12.0\", 97)", "TRUE"},
        {"HASH(\"abc\", 97) < 97", "TRUE"},
    });
}

TEST(BasicFunctionActions, TruthAndEmptiness) {
    ExpectResults({
        {"TRUE", "TRUE"},
        {"FALSE", "FALSE"},
        {"EMPTY(X)", "TRUE"},
    });
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate("X = \"a\"; R = EMPTY(X);", "R"), "FALSE");
}

TEST(BasicFunctionActions, RandomSequenceFollowsTheSeed) {
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate("RANDOMSEED 0; R = RANDOM(1000) & \",\" & RANDOM(1000) & \",\" & "
                              "RANDOM(1000) & \",\" & RANDOM(0);",
                              "R"),
              "385,94,503,0");
    EXPECT_EQ(script.Evaluate("RANDOMSEED 0; R = RANDOM(2000000000);", "R"), "907633385");
    // A negative seed keeps its 32-bit pattern: 907633385 - 67851 * 0xFFFFFFFF wraps to
    // 907633385 + 67851.
    EXPECT_EQ(script.Evaluate("RANDOMSEED -1; R = RANDOM(2000000000);", "R"), "907701236");
}

}  // namespace

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "engine/FixedTimeZone.h"
#include "engine/InterpreterCoreScript.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "support/ClassesRoot.h"
#include "support/TempDirectory.h"

namespace {

// The COM statements drive the automation test component, registered in a registry of the
// test's own; the id X is connected to a Calculator before each script.
class ComStatements : public ::testing::Test {
protected:
    ComStatements() {
        setenv("FRELK_REGISTRY", (registry.Root() + "/registry").c_str(), 1);
        const std::string library =
            platform::ComponentLibrary::PathBesideProgram("FrelkAutomationTest");
        EXPECT_EQ(CallLibraryEntryPoint(library, "DllRegisterServer"), platform::S_OK);
    }
    ~ComStatements() override { unsetenv("FRELK_REGISTRY"); }

    int32_t Run(std::string statements) {
        statements = "COM \"X\" CONNECT \"FrelkAutomationTest.Calculator\" STATUS S0;" + statements;
        std::replace(statements.begin(), statements.end(), '\n', ' ');
        const int32_t result = script.Run(statements.c_str());
        EXPECT_EQ(script.Lines("S0"), "OK");
        return result;
    }

    TempDirectory registry;
    InterpreterCoreScript script;
};

TEST_F(ComStatements, PropertiesConvertByType) {
    ASSERT_EQ(Run(R"(
        COM "X" SET "Text" IN "hello" STATUS S1;
        COM "X" GET R1 FROM "Text";
        COM "X" SET "Number" TO LONG " 42 ";
        COM "X" GET LONG R2 FROM "Number";
        COM "X" GET R3 FROM "Number";
        COM "X" SET "Ratio" INTO FLOAT "2.5";
        COM "X" GET FLOAT R4 FROM "Ratio";
        COM "X" SET "Flag" IN BOOL "false";
        COM "X" GET BOOL B1 FROM "Flag";
        COM "X" SET "Flag" IN BOOL "0";
        COM "X" GET BOOL B2 FROM "Flag";
        COM "X" GET P1 FROM "PutType";
        COM "X" SET "Flag" IN BOOL "";
        COM "X" GET BOOL B3 FROM "Flag";
        COM "X" SET "Text" IN "abc";
        COM "X" GET LONG R5 FROM "Text" STATUS S5;
        COM "X" SET "Ratio" INTO FLOAT "2958465.999999";
        COM "X" GET TIME R6 FROM "Ratio" STATUS S6;
        COM "X" SET "Number" TO LONG "42abc" STATUS S7;
        COM "X" SET "Ratio" TO FLOAT "2,5" STATUS S8;
        COM "X" GET LONG R7 FROM "Number";
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "OK");
    EXPECT_EQ(script.Lines("R1"), "hello");
    EXPECT_EQ(script.Lines("R2"), "42");
    EXPECT_EQ(script.Lines("R3"), "42");
    EXPECT_EQ(script.Lines("R4"), "2.5");
    EXPECT_EQ(script.Lines("B1"), "FALSE");
    EXPECT_EQ(script.Lines("B2"), "TRUE");
    EXPECT_EQ(script.Lines("P1"), "BOOL");
    EXPECT_EQ(script.Lines("B3"), "FALSE");
    EXPECT_EQ(script.Lines("R5"), "");
    EXPECT_EQ(script.Lines("S5"), "Cannot convert Text to integer");
    // A date a moment before the year 10000 rounds to its first second: no time to give.
    EXPECT_EQ(script.Lines("R6"), "");
    EXPECT_EQ(script.Lines("S6"), "Cannot convert Ratio to date/time");
    // A text that is not wholly a value of its type is refused, never handed over as another.
    EXPECT_EQ(script.Lines("S7"), "Value \"42abc\" is not a LONG");
    EXPECT_EQ(script.Lines("S8"), "Value \"2,5\" is not a FLOAT");
    EXPECT_EQ(script.Lines("R7"), "42");
}

TEST_F(ComStatements, MethodsTakeArgumentsByValueAndByVariable) {
    ASSERT_EQ(Run(R"(
        COM "X" INVOKE "Add" WITH LONG 2, LONG "3" RETURN R1 STATUS S1;
        COM "X" INVOKE "Increment" WITH LONG VAR(N1) RETURN T1;
        COM "X" INVOKE "Increment" WITH VAR(N2) RETURN T2 STATUS S2;
        COM "X" INVOKE "TypeOf" WITH TIME "0" RETURN T3;
        COM "X" GET LONG V1 FROM "Item" WITH "3";
        COM "X" GET I1 FROM "IndexType";
        COM "X" GET LONG V3 FROM "Item" WITH TEXT "3";
        COM "X" GET I2 FROM "IndexType";
        COM "X" SET "Item" IN "third" WITH LONG 3;
        COM "X" GET V2 FROM "Item" WITH 3;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("R1"), "5");
    EXPECT_EQ(script.Lines("S1"), "OK");
    // A VAR argument goes out as the empty value of its type and comes back as text.
    EXPECT_EQ(script.Lines("T1"), "I4");
    EXPECT_EQ(script.Lines("N1"), "1");
    EXPECT_EQ(script.Lines("S2"),
              "Error Invoking Increment - Cannot convert argument to correct type");
    EXPECT_EQ(script.Lines("T3"), "DATE");
    // The LONG after GET belongs to the first WITH argument; the property is read as text.
    EXPECT_EQ(script.Lines("I1"), "I4");
    EXPECT_EQ(script.Lines("V1"), "");
    // TEXT takes that type back for the argument.
    EXPECT_EQ(script.Lines("I2"), "BSTR");
    EXPECT_EQ(script.Lines("V2"), "third");
}

TEST_F(ComStatements, FailuresReportTheirTexts) {
    ASSERT_EQ(Run(R"(
        COM "X" INVOKE "Fail" STATUS S1;
        COM "X" INVOKE "Nope" STATUS S2;
        COM "X" INVOKE "Add" WITH 1, 2 RETURN R1;
        COM "X" INVOKE "Add" WITH 1, 2, 3 RETURN R2 STATUS S3;
        COM "X" INVOKE "Add" WITH 10 RETURN R3 STATUS S4;
        COM "X" INVOKE "Add" WITH 1, 2, TIME "-99999999999" STATUS S12;
        COM "Y" INVOKE "Clone" WITH 7 STATUS S5;
        COM "Y" CONNECT "FrelkAutomationTest.Calculator";
        COM "Y" INVOKE "Clone" WITH 7 STATUS S6;
        COM "X" INVOKE "Clone" STATUS S7;
        COM "Z" CONNECT "No.Such" STATUS S8;
        R4 = "earlier";
        COM "Z" GET R4 FROM "Text" STATUS S9;
        R5 = "kept";
        COM "X" INVOKE "Fail" RETURN R5;
        COM "X" GET COM("N") FROM "Partner" STATUS S10;
        COM "N" GET R6 FROM "Text" STATUS S11;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"),
              "Error when invoking Fail (in FrelkAutomationTest.Calculator.1): Calculation failed");
    EXPECT_EQ(script.Lines("S2"),
              "Cannot find entry point Nope in object FrelkAutomationTest.Calculator");
    EXPECT_EQ(script.Lines("R1"), "3");
    EXPECT_EQ(script.Lines("S3"), "Illegal argument number (3) when setting arguments for Add");
    // The member keeps its two slots and the second one's value.
    EXPECT_EQ(script.Lines("S4"), "OK");
    EXPECT_EQ(script.Lines("R3"), "12");
    // The slot number is checked before the value: a date out of range in a slot beyond the
    // member's is reported as the slot.
    EXPECT_EQ(script.Lines("S12"), "Illegal argument number (3) when setting arguments for Add");
    // A statement on an id that is not connected leaves no arguments for the next one.
    EXPECT_EQ(script.Lines("S5"), "Id 'Y' is not connected to a component");
    EXPECT_EQ(script.Lines("S6"), "Error Invoking Clone - Wrong number of arguments");
    EXPECT_EQ(script.Lines("S7"), "OK");
    EXPECT_EQ(script.Lines("S8"), "Cannot find COM object: No.Such");
    EXPECT_EQ(script.Lines("S9"), "Id 'Z' is not connected to a component");
    // A GET empties its variable first; a failed INVOKE leaves its RETURN variable as it was.
    EXPECT_EQ(script.Lines("R4"), "");
    EXPECT_EQ(script.Lines("R5"), "kept");
    // An id given an empty object reference holds no object.
    EXPECT_EQ(script.Lines("S10"), "OK");
    EXPECT_EQ(script.Lines("S11"), "COM object not connected: ");
}

TEST_F(ComStatements, ARegisteredClassWithoutItsLibraryCannotBeCreated) {
    ASSERT_EQ(Run(R"(
        G = "{6F1D2A3B-0C4D-4E5F-8A9B-0C1D2E3F4A5B}";
        REGISTRY SET "HKEY_CLASSES_ROOT\Broken.Thing\CLSID" FROM G;
        REGISTRY SET "HKEY_CLASSES_ROOT\CLSID\" & G & "\InprocServer32" FROM "/nonexistent/libBroken.so";
        COM "B" CONNECT "Broken.Thing" STATUS S1;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "Cannot create COM object: Broken.Thing");
}

TEST_F(ComStatements, MembersAreLookedUpOncePerObjectAndName) {
    ASSERT_EQ(Run(R"(
        COM "X" GET R1 FROM "Text";
        COM "x" GET R2 FROM "Text";
        COM "X" GET R3 FROM "text";
        COM "X" GET LONG L1 FROM "Lookups";
        COM "X" GET LONG L2 FROM "Lookups";
    )"),
              0)
        << script.message.GetText();
    // "Text", "text" and "Lookups"; ids are one connection whatever their case.
    EXPECT_EQ(script.Lines("L1"), "3");
    EXPECT_EQ(script.Lines("L2"), "3");
}

TEST_F(ComStatements, ObjectsPassBetweenIds) {
    ASSERT_EQ(Run(R"(
        COM "X" SET "Text" IN "x";
        COM "X" INVOKE "Clone" RETURN COM("Y");
        COM "X" DISCONNECT;
        COM "Y" GET R1 FROM "Text" STATUS S1;
        COM "Y" GET COM("Y") FROM "Self" STATUS S2;
        COM "Y" GET R2 FROM "Text";
        COM "Y" INVOKE "MakeChild" WITH COM("C");
        COM "Y" INVOKE "Absorb" WITH COM("C") RETURN R3;
        COM "C" SET "Text" IN "!";
        COM "C" GET COM("D") FROM "Nope" STATUS S3;
        COM "D" GET R4 FROM "Text" STATUS S4;
        COM "Y" SET "Text" IN COM("nobody") STATUS S5;
        COM "Y" INVOKE "Absorb" WITH COM("C") RETURN R5;
        COM "Y" SET "Partner" IN COM("C") STATUS S7;
        COM "Y" GET COM("P") FROM "Partner";
        COM "P" GET R7 FROM "Text";
        COM "Y" INVOKE "Clone" RETURN COM("Y");
        COM "Y" GET R6 FROM "Text";
        COM "Z" CONNECT "FrelkAutomationTest.Calculator";
        COM "Z" GET R8 FROM "Text";
        COM "Y" INVOKE "Clone" RETURN COM("Z");
        COM "Z" GET R9 FROM "Text";
        COM "Z" INVOKE "Nope" STATUS S6;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("R1"), "x");
    EXPECT_EQ(script.Lines("S1"), "OK");
    // An id may be the target of a read from itself.
    EXPECT_EQ(script.Lines("S2"), "OK");
    EXPECT_EQ(script.Lines("R2"), "x");
    EXPECT_EQ(script.Lines("R3"), "xchild");
    EXPECT_EQ(script.Lines("S3"), "Cannot find entry point Nope in object ");
    EXPECT_EQ(script.Lines("S4"), "Id 'D' is not connected to a component");
    EXPECT_EQ(script.Lines("S5"), "Id 'nobody' is not connected to a component");
    EXPECT_EQ(script.Lines("R5"), "xchild!");
    // An object set into a property is the one read back from it.
    EXPECT_EQ(script.Lines("S7"), "OK");
    EXPECT_EQ(script.Lines("R7"), "!");
    EXPECT_EQ(script.Lines("R6"), "xchild!");
    // An id given another object reads that object's members, not those of the one it held.
    EXPECT_EQ(script.Lines("R8"), "");
    EXPECT_EQ(script.Lines("R9"), "xchild!");
    // An object taken over an id made from a ProgID is not known by that ProgID.
    EXPECT_EQ(script.Lines("S6"), "Cannot find entry point Nope in object ");
}

// Times go out as local dates and come back as the same seconds, in summer and in winter.
TEST_F(ComStatements, TimesRoundTripInAndOutOfDaylightSaving) {
    const FixedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    ASSERT_EQ(Run(R"(
        COM "X" SET "Moment" IN TIME "1719828000";
        COM "X" GET P1 FROM "PutType";
        COM "X" GET TIME R1 FROM "Moment";
        COM "X" GET D1 FROM "Moment";
        COM "X" SET "Moment" IN TIME "1705312800";
        COM "X" GET TIME R2 FROM "Moment";
        COM "X" GET D2 FROM "Moment";
        COM "X" SET "Moment" IN TIME "-99999999999" STATUS S3;
        COM "X" INVOKE "TypeOf" WITH TIME "-99999999999" STATUS S4;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("P1"), "DATE");
    EXPECT_EQ(script.Lines("R1"), "1719828000");
    EXPECT_EQ(script.Lines("D1"), "2024-07-01 12:00:00");
    EXPECT_EQ(script.Lines("R2"), "1705312800");
    EXPECT_EQ(script.Lines("D2"), "2024-01-15 11:00:00");
    EXPECT_EQ(script.Lines("S3"), "Error setting date property: Moment");
    EXPECT_EQ(script.Lines("S4"), "Error setting date argument in TypeOf");
}

}  // namespace

#include <gtest/gtest.h>

#include <initializer_list>

#include "network/statements/PortOption.h"

namespace {

struct Reading {
    const char* text;
    int32_t port;
    const char* refusal;
};

void ExpectReadings(int32_t (*read)(const TextString&, OptionNumbers&),
                    std::initializer_list<Reading> readings) {
    for (const Reading& reading : readings) {
        OptionNumbers numbers;
        EXPECT_EQ(read(TextString(reading.text), numbers), reading.port) << reading.text;
        EXPECT_EQ(numbers.Refusal().GetText(), std::string(reading.refusal)) << reading.text;
    }
}

// A port is read whole; an empty text or 0 leaves the caller's default, while a text that is not
// one whole number from 0 to 65535 is refused with its reason, never cut to another port or read
// from its start.
TEST(PortOptionTest, APortIsReadWholeOrRefused) {
    ExpectReadings(
        &PortOption::Read,
        {
            {"2E3", 2000, ""},
            {" 21", 21, ""},
            {"", 0, ""},
            {" ", 0, "PORT \" \" is not a whole number from 0 to 65535"},
            {"0", 0, ""},
            {"65535", 65535, ""},
            {"-5", 0, "PORT \"-5\" is not a whole number from 0 to 65535"},
            {"65536", 0, "PORT \"65536\" is not a whole number from 0 to 65535"},
            {"2147483647", 0, "PORT \"2147483647\" is not a whole number from 0 to 65535"},
            {"none", 0, "PORT \"none\" is not a whole number from 0 to 65535"},
            {"21abc", 0, "PORT \"21abc\" is not a whole number from 0 to 65535"},
            {"0x15", 0, "PORT \"0x15\" is not a whole number from 0 to 65535"},
            {"1.5", 0, "PORT \"1.5\" is not a whole number from 0 to 65535"},
            {"1e12", 0, "PORT \"1e12\" is not a whole number from 0 to 65535"},
            {"1E400", 0, "PORT \"1E400\" is not a whole number from 0 to 65535"},
        });
}

// Where every port of 0 or less asks for the statement's default (EXTERNAL PORT and LINK, FTP
// CONNECT, MAIL SERVER), any whole number below 1 gives 0, however far below; a number beyond
// 65535 and a text that is no whole number are still refused.
TEST(PortOptionTest, WherePortsOfZeroOrLessAskForTheDefaultEachGivesZero) {
    ExpectReadings(&PortOption::ReadDefaultingBelowOne,
                   {
                       {"", 0, ""},
                       {"0", 0, ""},
                       {"-1", 0, ""},
                       {" -70000 ", 0, ""},
                       {"-1E30", 0, ""},
                       {"1", 1, ""},
                       {"65535", 65535, ""},
                       {"65536", 0, "PORT \"65536\" is not a whole number up to 65535"},
                       {"abc", 0, "PORT \"abc\" is not a whole number up to 65535"},
                       {"-1.5", 0, "PORT \"-1.5\" is not a whole number up to 65535"},
                       {"-21abc", 0, "PORT \"-21abc\" is not a whole number up to 65535"},
                   });
}

}  // namespace

/*
 * Checks the wire form of external link messages and how they read back. A message built by one of
 * the Make methods is encoded, then either flattened to raw bytes by Stream and compared with a
 * literal frame, or decoded again and emptied by Strings. Other cases write integers and strings
 * into an IpConnectionData by hand to get frames that break the pattern: a wrong first number, or
 * a count that does not match the strings after it.
 */
#include "network/ExternalLinkMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string Stream(const IpConnectionData& message) {
    std::string bytes;
    // The pieces are appended by length because a frame holds zero bytes, at which a C string
    // would end.
    message.WritePieces(false, [&bytes](const char* piece, int length) {
        bytes.append(piece, static_cast<size_t>(length));
        return true;
    });
    return bytes;
}

std::vector<std::string> Strings(ExternalLinkMessage& message) {
    std::vector<std::string> strings;
    TextString text;
    // Each call moves on to the next string, so the loop uses up what the last Decode left to
    // read.
    while (message.GetNextString(text)) {
        strings.emplace_back(text.GetText(), static_cast<size_t>(text.GetLength()));
    }
    return strings;
}

}  // namespace

TEST(ExternalLinkMessage, ConnectRequestIsTheFixedFrame) {
    ExternalLinkMessage request;
    request.MakeConnect("G", "Vostrammelgin", false);
    std::string frame = Stream(*request.Encode());
    // Integers are little-endian. The second one, 0x31 = 49, counts the bytes after the first
    // eight: 57 - 8 = 49. From there each value starts with a type byte, 3 for a 32-bit integer
    // and 2 for a string with its length: the magic number, code 2, the count 3, "G", and a text
    // of 0x0d = 13 bytes.
    const unsigned char head[] = {0x01, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x03,
                                  0xbd, 0x5e, 0xc2, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00,
                                  0x03, 0x03, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00,
                                  0x00, 'G',  0x02, 0x0d, 0x00, 0x00, 0x00};
    std::string expected(reinterpret_cast<const char*>(head), sizeof head);
    expected += "Vostrammelgin";
    // The length 5 keeps the zero bytes. "FALSE" needs a literal of its own, since the hex escape
    // before it would take F and A as further digits.
    expected += std::string("\x02\x05\x00\x00\x00", 5) + "FALSE";
    EXPECT_EQ(frame.size(), 57u);
    EXPECT_EQ(frame, expected);
}

// The code and the strings a peer reads of each request and answer; the codes are the wire's.
TEST(ExternalLinkMessage, EachKindCarriesItsCodeAndStrings) {
    using Texts = std::vector<std::string>;
    struct Case {
        std::function<void(ExternalLinkMessage&)> make;
        int32_t code;
        Texts strings;
    };
    // Code 11 has no row. Codes 9, 13 and 15 carry "OK" although their Make call passes no text.
    const Case cases[] = {
        {[](auto& message) { message.MakeErrorAnswer("bad"); }, 1, {"bad", "FALSE"}},
        {[](auto& message) { message.MakeConnect("G", "pw", true); }, 2, {"G", "pw", "TRUE"}},
        {[](auto& message) { message.MakeConnectAnswer("no", false); }, 3, {"no", "FALSE"}},
        {[](auto& message) { message.MakeFieldNamesRequest(); }, 4, {}},
        {[](auto& message) { message.MakeFieldNamesAnswer(); }, 5, {}},
        {[](auto& message) { message.MakeGetField("A"); }, 6, {"A"}},
        {[](auto& message) { message.MakeGetFieldAnswer(); }, 7, {}},
        {[](auto& message) { message.MakeSetField("A", true); }, 8, {"A", "TRUE"}},
        {[](auto& message) { message.MakeSetFieldAnswer(); }, 9, {"OK", "TRUE"}},
        {[](auto& message) { message.MakeFieldUpdate("A"); }, 10, {"A"}},
        {[](auto& message) { message.MakeUpdatedData("A"); }, 12, {"A"}},
        {[](auto& message) { message.MakeUpdatedDataAnswer(); }, 13, {"OK", "TRUE"}},
        {[](auto& message) { message.MakeCanUpdate("A"); }, 14, {"A"}},
        {[](auto& message) { message.MakeCanUpdateAnswer(false); }, 15, {"OK", "FALSE"}},
    };
    for (const Case& test : cases) {
        ExternalLinkMessage message;
        test.make(message);
        ExternalLinkMessage decoded;
        TextString error;
        EXPECT_EQ(decoded.Decode(message.Encode(), error), test.code);
        EXPECT_EQ(Strings(decoded), test.strings) << test.code;
    }
}

TEST(ExternalLinkMessage, DecodeReadsCodeAndStrings) {
    StringList lines;
    lines.AddString("x");
    lines.AddString("y");
    StringList none;
    ExternalLinkMessage answer;
    answer.MakeConnectAnswer("OK", true);
    // A block is sent as its name, its line count as text and its lines, so the empty one still
    // takes two strings, "B" and "0".
    answer.AppendBlock("A", lines);
    answer.AppendBlock("B", none);

    ExternalLinkMessage decoded;
    TextString error;
    EXPECT_EQ(decoded.Decode(answer.Encode(), error), ExternalLinkMessage::kConnectAnswer);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(Strings(decoded),
              (std::vector<std::string>{"OK", "TRUE", "A", "2", "x", "y", "B", "0"}));

    ExternalLinkMessage names;
    names.MakeFieldNamesRequest();
    EXPECT_EQ(decoded.Decode(names.Encode(), error), ExternalLinkMessage::kFieldNames);
    // A message without strings leaves no list at all, so callers of GetList must expect null.
    EXPECT_EQ(decoded.GetList(), nullptr);
}

TEST(ExternalLinkMessage, ForeignMessagesAndShortCounts) {
    ExternalLinkMessage decoded;
    TextString error;
    auto foreign = std::make_unique<IpConnectionData>();
    *foreign << 0 << 4 << 0;
    // The code 4 stands in its proper place; the first number alone makes the message foreign, and
    // 0 is returned instead of a code.
    EXPECT_EQ(decoded.Decode(std::move(foreign), error), 0);
    EXPECT_STREQ(error.GetText(), "Illegal communication protocol used");

    // A count beyond the strings sent reads the strings there are, nothing more.
    auto shortCount = std::make_unique<IpConnectionData>();
    *shortCount << ExternalLinkMessage::kMagic << 7 << 1000000 << "only";
    EXPECT_EQ(decoded.Decode(std::move(shortCount), error), 7);
    // The text still held the refusal from the decode before, so a successful decode has to clear
    // it.
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(Strings(decoded), std::vector<std::string>{"only"});

    // Strings beyond the count are not the message's.
    auto longer = std::make_unique<IpConnectionData>();
    *longer << ExternalLinkMessage::kMagic << 5 << 1 << "counted"
            << "extra";
    EXPECT_EQ(decoded.Decode(std::move(longer), error), 5);
    EXPECT_EQ(Strings(decoded), std::vector<std::string>{"counted"});
}

TEST(ExternalLinkMessage, FlagsAreExactTexts) {
    EXPECT_TRUE(ExternalLinkMessage::IsTrue("TRUE"));
    EXPECT_FALSE(ExternalLinkMessage::IsTrue("true"));
    EXPECT_FALSE(ExternalLinkMessage::IsTrue(nullptr));
}

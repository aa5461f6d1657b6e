#include "network/ExternalLinkMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Stream(const IpConnectionData& message) {
    std::string bytes;
    message.WritePieces(false, [&bytes](const char* piece, int length) {
        bytes.append(piece, static_cast<size_t>(length));
        return true;
    });
    return bytes;
}

std::vector<std::string> Strings(ExternalLinkMessage& message) {
    std::vector<std::string> strings;
    TextString text;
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
    const unsigned char head[] = {0x01, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x03,
                                  0xbd, 0x5e, 0xc2, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00,
                                  0x03, 0x03, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00,
                                  0x00, 'G',  0x02, 0x0d, 0x00, 0x00, 0x00};
    std::string expected(reinterpret_cast<const char*>(head), sizeof head);
    expected += "Vostrammelgin";
    expected += std::string("\x02\x05\x00\x00\x00", 5) + "FALSE";
    EXPECT_EQ(frame.size(), 57u);
    EXPECT_EQ(frame, expected);
}

TEST(ExternalLinkMessage, DecodeReadsCodeAndStrings) {
    StringList lines;
    lines.AddString("x");
    lines.AddString("y");
    StringList none;
    ExternalLinkMessage answer;
    answer.MakeConnectAnswer("OK", true);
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
    EXPECT_EQ(decoded.GetList(), nullptr);
}

TEST(ExternalLinkMessage, ForeignMessagesAndShortCounts) {
    ExternalLinkMessage decoded;
    TextString error;
    auto foreign = std::make_unique<IpConnectionData>();
    *foreign << 0 << 4 << 0;
    EXPECT_EQ(decoded.Decode(std::move(foreign), error), 0);
    EXPECT_STREQ(error.GetText(), "Illegal communication protocol used");

    // A count beyond the strings sent reads the strings there are, nothing more.
    auto shortCount = std::make_unique<IpConnectionData>();
    *shortCount << ExternalLinkMessage::kMagic << 7 << 1000000 << "only";
    EXPECT_EQ(decoded.Decode(std::move(shortCount), error), 7);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(Strings(decoded), std::vector<std::string>{"only"});
}

TEST(ExternalLinkMessage, FlagsAreExactTexts) {
    EXPECT_TRUE(ExternalLinkMessage::IsTrue("TRUE"));
    EXPECT_FALSE(ExternalLinkMessage::IsTrue("true"));
    EXPECT_FALSE(ExternalLinkMessage::IsTrue(nullptr));
}

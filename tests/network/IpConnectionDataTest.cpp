#include "network/IpConnectionData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/DebugTracer.h"
#include "network/IpMessageAssembler.h"
#include "support/LiveHeapBytes.h"

namespace {

std::string Stream(const IpConnectionData& message, bool textMode) {
    std::string bytes;
    message.WritePieces(textMode, [&bytes](const char* piece, int length) {
        bytes.append(piece, static_cast<size_t>(length));
        return true;
    });
    return bytes;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

std::string Le32(int64_t value) {
    std::string bytes(4, '\0');
    PutLe32(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(value));
    return bytes;
}

// The streams of the messages complete so far. It stops at a bound that no case reaches, so
// that an assembler which keeps yielding messages fails the case instead of hanging it.
std::vector<std::string> TakeMessages(IpMessageAssembler& assembler) {
    constexpr size_t kBound = 16;
    std::vector<std::string> messages;
    while (messages.size() < kBound) {
        std::unique_ptr<IpConnectionData> message = assembler.TakeBinary();
        if (!message) {
            break;
        }
        messages.push_back(Stream(*message, false));
    }
    return messages;
}

std::vector<std::string> Texts(IpConnectionData& message) {
    std::vector<std::string> texts;
    std::string text;
    while (!message.IsEmpty()) {
        message.GetNextText(text);
        texts.push_back(text);
    }
    return texts;
}

// The bounds a peer can count on: a message (or a text line) of up to 64 MiB in its sections,
// and of up to 1 Mi elements.
constexpr int64_t kMessageSizeLimit = 64 * 1024 * 1024;
constexpr int32_t kElementLimit = 1024 * 1024;

}  // namespace

TEST(IpConnectionData, StreamLayoutOfEachElementKind) {
    IpConnectionData text;
    text.AddText("abc");
    EXPECT_EQ(Stream(text, false), Bytes({1, 0, 0, 0, 8, 0, 0, 0, 2, 3, 0, 0, 0}) + "abc");

    IpConnectionData number;
    number << 5;
    EXPECT_EQ(number.GetEncodedSize(), 5);
    EXPECT_EQ(Stream(number, false), Bytes({1, 0, 0, 0, 5, 0, 0, 0, 3, 5, 0, 0, 0}));

    IpConnectionData closedown;
    closedown.AddClosedown();
    EXPECT_EQ(closedown.GetEncodedSize(), 1);
    EXPECT_EQ(Stream(closedown, false), Bytes({1, 0, 0, 0, 1, 0, 0, 0, 4}));

    IpConnectionData emptyText;
    emptyText.AddText("");
    EXPECT_EQ(Stream(emptyText, false), Bytes({1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(Stream(emptyText, true), "\r\n");

    IpConnectionData mixed;
    mixed << "one" << 7;
    mixed.AddBinary("\0x", 2);
    mixed.AddClosedown();
    EXPECT_EQ(Stream(mixed, true), std::string("one\r\n") + std::string("\0x", 2) + "\r\n");
}

TEST(IpConnectionData, TakingRemovesTheFirstElementWhateverItsKind) {
    IpConnectionData message;
    message << "text" << -2;
    message.AddBinary("abcdef", 6);
    message.AddClosedown();
    message << 9;
    ASSERT_EQ(message.GetElementCount(), 5);

    int32_t number = 42;
    EXPECT_FALSE(message.GetNextLong(number));  // a Text
    EXPECT_EQ(number, 42);
    std::string text;
    EXPECT_TRUE(message.GetNextText(text));  // a Long gives its raw bytes
    EXPECT_EQ(text, Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    char buffer[4] = {};
    EXPECT_FALSE(message.GetNextBinary(buffer, 4));  // too small: the first bytes only
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_TRUE(message.IsClosedown());
    EXPECT_FALSE(message.GetNextText(text));
    EXPECT_EQ(text, "");
    message >> number;
    EXPECT_EQ(number, 9);
    EXPECT_TRUE(message.IsEmpty());
    text = "kept";
    EXPECT_FALSE(message.GetNextText(text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(message.GetFirstKind(), IpConnectionDataElement::NoData);
}

// Every reader of bytes takes a Bin, a Text and a Long alike, and no Closedown.
TEST(IpConnectionData, EachByteReaderTakesEveryKindThatCarriesBytes) {
    const auto fill = [](IpConnectionData& message) {
        message.AddBinary("b\0n", 3);
        message.AddText("txt");
        message << 0x41424344;
        message.AddClosedown();
    };
    const std::vector<std::string> expected{std::string("b\0n", 3), "txt", "DCBA"};

    IpConnectionData asStrings;
    fill(asStrings);
    IpConnectionData asTextStrings;
    fill(asTextStrings);
    IpConnectionData asBuffers;
    fill(asBuffers);
    for (const std::string& bytes : expected) {
        std::string text;
        EXPECT_TRUE(asStrings.GetNextText(text));
        EXPECT_EQ(text, bytes);
        TextString textString;
        EXPECT_TRUE(asTextStrings.GetNextText(textString));
        EXPECT_EQ(std::string(textString.GetText(), static_cast<size_t>(textString.GetLength())),
                  bytes);
        char buffer[8] = {};
        EXPECT_TRUE(asBuffers.GetNextBinary(buffer, sizeof buffer));
        EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
    }
    std::string text;
    EXPECT_FALSE(asStrings.GetNextText(text));
    TextString textString;
    EXPECT_FALSE(asTextStrings.GetNextText(textString));
    char buffer[8] = {};
    EXPECT_FALSE(asBuffers.GetNextBinary(buffer, sizeof buffer));
}

TEST(IpConnectionData, AssignmentCopiesEveryElement) {
    IpConnectionData source;
    source << "a" << 1;
    source.AddClosedown();
    IpConnectionData copy;
    copy << "old";
    copy = source;
    EXPECT_EQ(Stream(copy, false), Stream(source, false));
}

namespace {

class TraceLines final : public DebugTraceReceiver {
public:
    void ReceiveTrace(uint32_t, const char*, const char* data, int32_t length, const char*,
                      int32_t) override {
        // Each text starts with the process and thread numbers.
        const std::string line(data, static_cast<size_t>(length));
        lines.push_back(line.substr(line.find(' ') + 1));
    }
    std::vector<std::string> lines;
};

}  // namespace

// With the network trace on, a message traces each element with its kind and length: a Bin in
// hex, a Long as its number.
TEST(IpConnectionData, TraceShowsEachElement) {
    IpConnectionData message;
    message.AddBinary("AB\x01", 3);
    message << -5 << "txt";
    message.AddClosedown();
    TraceLines trace;
    DebugTracer& tracer = DebugTracer::Process();
    message.TraceContents("quiet");
    tracer.Activate(64, DebugTracer::kNetwork);
    tracer.SetReceiver(trace);
    message.TraceContents("caller");
    tracer.RemoveReceiver(trace);
    tracer.Activate(0, 0);
    ASSERT_EQ(trace.lines.size(), 6u);
    EXPECT_EQ(trace.lines[0].rfind("TraceContents(caller) ---- Start of elm=", 0), 0u);
    EXPECT_TRUE(trace.lines[0].ends_with(", count=4")) << trace.lines[0];
    EXPECT_EQ(trace.lines[1], "TraceContents()    1. 414201 (Bin lng=3)");
    EXPECT_EQ(trace.lines[2], "TraceContents()    2. -5 (Long lng=4)");
    EXPECT_EQ(trace.lines[3], "TraceContents()    3. txt (Text lng=3)");
    EXPECT_EQ(trace.lines[4], "TraceContents()    4.  (Closedown lng=0)");
    EXPECT_EQ(trace.lines[5].rfind("TraceContents() ---- End of elm=", 0), 0u);
}

TEST(IpMessageAssembler, FramesSplitAnywhereReassembleOneMessagePerCall) {
    IpConnectionData first;
    first << "alpha" << 12345;
    IpConnectionData second;
    second.AddClosedown();
    IpConnectionData third;
    third.AddBinary(std::string(300, 'z').data(), 300);
    third.AddText("");
    std::string stream = Stream(first, false) + Stream(second, false) + Stream(third, false);

    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        IpMessageAssembler assembler;
        std::vector<std::string> received;
        for (const std::string& piece : {stream.substr(0, cut), stream.substr(cut)}) {
            assembler.Append(piece.data(), static_cast<int>(piece.size()));
            for (std::string& message : TakeMessages(assembler)) {
                received.push_back(std::move(message));
            }
        }
        ASSERT_FALSE(assembler.Failed()) << cut;
        ASSERT_EQ(received, (std::vector<std::string>{Stream(first, false), Stream(second, false),
                                                      Stream(third, false)}))
            << "cut at " << cut;
    }
}

// Each field of the layout is parsed as soon as its last byte arrives, so what stays queued
// (and counts against the connection's input bound) is only the field under way.
TEST(IpMessageAssembler, EachFieldIsTakenAsSoonAsItsBytesHaveArrived) {
    IpConnectionData data;
    data << 7;
    const std::string stream = Stream(data, false);
    ASSERT_EQ(stream.size(), 13u);
    IpMessageAssembler assembler;
    std::vector<size_t> emptiedAfter;
    for (size_t at = 0; at < stream.size(); ++at) {
        assembler.Append(stream.data() + at, 1);
        const bool complete = assembler.TakeBinary() != nullptr;
        EXPECT_EQ(complete, at + 1 == stream.size()) << at;
        if (assembler.QueuedBytes() == 0) {
            emptiedAfter.push_back(at + 1);
        }
    }
    // The section count, the section's size, then the number with its type byte.
    EXPECT_EQ(emptiedAfter, (std::vector<size_t>{4, 8, 13}));
}

TEST(IpMessageAssembler, TextModeTakesCompleteLinesAndKeepsTheRest) {
    IpMessageAssembler assembler;
    assembler.Append("one\r\ntwo\r\nthr", 13);
    auto message = assembler.TakeText();
    ASSERT_TRUE(message);
    EXPECT_EQ(Texts(*message), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(assembler.TakeText());
    assembler.Append("ee\n\n", 4);
    message = assembler.TakeText();
    ASSERT_TRUE(message);
    EXPECT_EQ(Texts(*message), (std::vector<std::string>{"three", ""}));
}

// A line that arrives in many pieces has each byte looked at once for its end, not once per
// piece after it: receiving it costs its length, not its length squared.
TEST(IpMessageAssembler, ALineArrivingInPiecesIsScannedOnce) {
    constexpr size_t kLineLength = 256 * 1024;
    constexpr size_t kPiece = 100;
    std::string line(kLineLength, 'x');
    line[kLineLength / 2] = '\r';
    const std::string stream = line + "\r\nnext\n";
    IpMessageAssembler assembler;
    std::vector<std::string> received;
    for (size_t at = 0; at < stream.size(); at += kPiece) {
        const size_t length = std::min(kPiece, stream.size() - at);
        assembler.Append(stream.data() + at, static_cast<int>(length));
        if (std::unique_ptr<IpConnectionData> message = assembler.TakeText()) {
            for (std::string& text : Texts(*message)) {
                received.push_back(std::move(text));
            }
        }
    }
    line.erase(kLineLength / 2, 1);
    EXPECT_EQ(received, (std::vector<std::string>{line, "next"}));
    EXPECT_EQ(assembler.ScannedBytes(), stream.size());
}

// A line may grow up to the message size limit while its end is still to come; one byte more
// fails the stream.
TEST(IpMessageAssembler, TextLineBeyondTheSizeLimitFails) {
    for (const int64_t size : {kMessageSizeLimit, kMessageSizeLimit + 1}) {
        IpMessageAssembler assembler;
        const std::string line(static_cast<size_t>(size), 'x');
        assembler.Append(line.data(), static_cast<int>(line.size()));
        EXPECT_FALSE(assembler.TakeText()) << size;
        EXPECT_EQ(assembler.Failed(), size > kMessageSizeLimit) << size;
        // The failed stream holds nothing more.
        EXPECT_EQ(assembler.QueuedBytes(), size > kMessageSizeLimit ? 0 : line.size()) << size;
    }
}

TEST(IpMessageAssembler, StreamsThatBreakTheLayoutFail) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string header = Bytes({1, 0, 0, 0, 9, 0, 0, 0});
    const Case cases[] = {
        {"negative element length", header + Bytes({2, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"element longer than its section", header + Bytes({2, 5, 0, 0, 0}) + "abcde"},
        {"unknown element type", header + Bytes({7})},
        {"negative section count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
        {"negative section size", Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"oversized section", Bytes({1, 0, 0, 0, 0, 0, 0, 0x7F})},
        {"Long overrunning its section", Bytes({1, 0, 0, 0, 3, 0, 0, 0, 3, 1, 0, 0, 0})},
    };
    IpConnectionData valid;
    valid << "after";
    const std::string validStream = Stream(valid, false);
    for (const Case& bad : cases) {
        IpMessageAssembler assembler;
        assembler.Append(bad.bytes.data(), static_cast<int>(bad.bytes.size()));
        EXPECT_FALSE(assembler.TakeBinary()) << bad.what;
        EXPECT_TRUE(assembler.Failed()) << bad.what;
        // A failed assembler drops what it holds and what comes, until it is reset.
        assembler.Append(validStream.data(), static_cast<int>(validStream.size()));
        EXPECT_EQ(assembler.QueuedBytes(), 0u) << bad.what;
        EXPECT_FALSE(assembler.TakeBinary()) << bad.what;
        assembler.Reset();
        assembler.Append(validStream.data(), static_cast<int>(validStream.size()));
        EXPECT_EQ(TakeMessages(assembler), std::vector<std::string>{validStream}) << bad.what;
    }
}

TEST(IpMessageAssembler, EmptySectionCountGivesAnEmptyMessage) {
    IpMessageAssembler assembler;
    std::string bytes = Bytes({0, 0, 0, 0, 0, 0, 0, 0});
    assembler.Append(bytes.data(), static_cast<int>(bytes.size()));
    auto message = assembler.TakeBinary();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->IsEmpty());
}

// A section's size is checked as soon as it is read, so a peer cannot make the receiver wait
// for (and buffer) a message beyond the limit; each message has the whole limit to itself.
TEST(IpMessageAssembler, SizeLimitHoldsForAllSectionsOfEachMessage) {
    const int64_t limit = kMessageSizeLimit;
    const std::string longSection = Le32(5) + Bytes({3, 7, 0, 0, 0});
    struct Case {
        const char* what;
        std::string bytes;
        size_t messages;
        bool fails;
    };
    const Case cases[] = {
        {"a section of the limit waits for its bytes", Le32(1) + Le32(limit), 0, false},
        {"one byte more fails at once", Le32(1) + Le32(limit + 1), 0, true},
        {"sections up to the limit", Le32(2) + longSection + Le32(limit - 5), 0, false},
        {"sections beyond the limit", Le32(2) + longSection + Le32(limit - 4), 0, true},
        {"a message after a whole one", Le32(1) + longSection + Le32(1) + Le32(limit), 1, false},
    };
    for (const Case& test : cases) {
        IpMessageAssembler assembler;
        assembler.Append(test.bytes.data(), static_cast<int>(test.bytes.size()));
        EXPECT_EQ(TakeMessages(assembler).size(), test.messages) << test.what;
        EXPECT_EQ(assembler.Failed(), test.fails) << test.what;
    }
}

TEST(IpMessageAssembler, MessageOfMoreElementsThanTheBoundFails) {
    // One-byte elements, so that the count and not the size reaches its bound.
    for (const int32_t elements : {kElementLimit, kElementLimit + 1}) {
        const std::string stream =
            Le32(1) + Le32(elements) +
            std::string(static_cast<size_t>(elements), IpConnectionDataElement::Closedown);
        IpMessageAssembler assembler;
        assembler.Append(stream.data(), static_cast<int>(stream.size()));
        std::unique_ptr<IpConnectionData> message = assembler.TakeBinary();
        const bool withinBound = elements <= kElementLimit;
        EXPECT_EQ(message != nullptr, withinBound) << elements;
        EXPECT_EQ(assembler.Failed(), !withinBound) << elements;
    }
}

TEST(IpMessageAssembler, ManySmallElementsCostLittleMoreThanTheirBytes) {
    constexpr int kElements = 1000 * 1000;
    std::string stream = Bytes({1, 0, 0, 0});
    std::string size(4, '\0');
    PutLe32(reinterpret_cast<uint8_t*>(size.data()), kElements * 5);
    stream += size;
    const std::string emptyText = Bytes({2, 0, 0, 0, 0});
    for (int n = 0; n < kElements; ++n) {
        stream += emptyText;
    }
    IpMessageAssembler assembler;
    const size_t before = LiveHeapBytes();
    assembler.Append(stream.data(), static_cast<int>(stream.size()));
    std::unique_ptr<IpConnectionData> message = assembler.TakeBinary();
    const size_t held = LiveHeapBytes() - before;
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetElementCount(), kElements);
    EXPECT_LT(held, 3 * stream.size());
}

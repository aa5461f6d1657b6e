/*
 * Exercises LineScrambler in two ways: whole texts through the static EncodeText and DecodeText,
 * and streams through a pair of objects built with the same key and mode. In the stream tests one
 * object encodes and the other decodes; both carry state from call to call, so chunks must reach
 * the decoder in the order they were made. The random inputs come from generators with constant
 * seeds, so a failing round can be run again. The mode bits decide which properties of the coded
 * bytes are checked besides the round trip.
 */
#include "foundation/LineScrambler.h"

#include <gtest/gtest.h>

#include "foundation/TextString.h"
#include "support/TextBytes.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The result is a pointer plus a separate length, and the string is built from both because coded
// bytes may include zeros, where a plain C string would end. The copy also keeps each result
// independent of later calls on the same coder.
std::string Encode(LineScrambler& coder, const std::string& chunk) {
    const char* out = coder.Encode(chunk.data(), static_cast<int32_t>(chunk.size()));
    return std::string(out, static_cast<size_t>(coder.GetResultLength()));
}

// May return an empty string while the decoder still waits for the rest of the header, so callers
// append the results instead of expecting output for each input.
std::string Decode(LineScrambler& decoder, const std::string& chunk) {
    const char* out = decoder.Decode(chunk.data(), static_cast<int32_t>(chunk.size()));
    return std::string(out, static_cast<size_t>(decoder.GetResultLength()));
}

// Splits text into pieces of random sizes (empty pieces included).
std::vector<std::string> Split(const std::string& text, std::mt19937& random, size_t largest) {
    std::vector<std::string> pieces;
    size_t position = 0;
    // The body runs at least once, so an empty text still yields one empty piece and the coder
    // under test is called.
    do {
        size_t size = std::uniform_int_distribution<size_t>(0, largest)(random);
        pieces.push_back(text.substr(position, size));
        // The size drawn may exceed what is left; substr clips the piece and this step clips the
        // advance. With 5 bytes left and a size of 7, the piece holds 5 and position lands on the
        // end. A size of 0 moves nothing, so largest must be above 0 or a text with content would
        // loop forever.
        position += std::min(size, text.size() - position);
    } while (position < text.size());
    return pieces;
}

// Data with the bytes the codec treats specially: runs, the run marker, line ends and the bytes
// that printable output avoids.
std::string RandomData(std::mt19937& random, size_t length) {
    // Built from a list of characters because a string made from a literal would stop at the zero
    // byte.
    static const std::string kSpecial = {'\n', '\r', '\x9E', '\0', ' ', '\xA0', '\xFF', 'A'};
    std::string data;
    while (data.size() < length) {
        int kind = std::uniform_int_distribution<int>(0, 9)(random);
        // One draw steers both choices: kinds 0 to 3 take a special byte, and kinds 0, 3, 6 and 9
        // make a run. Kinds 0 and 3 therefore repeat a special byte, 6 and 9 a random one. Runs
        // reach 300, past the 255 that a one-byte count can hold.
        char byte = kind < 4 ? kSpecial[random() % kSpecial.size()] : static_cast<char>(random());
        size_t run = kind % 3 == 0 ? std::uniform_int_distribution<size_t>(1, 300)(random) : 1;
        data.append(std::min(run, length - data.size()), byte);
    }
    return data;
}

// The parameter is unsigned so that 160 and 255 compare as written; in a signed char those bytes
// would be negative.
bool IsForbiddenInPrintable(unsigned char byte) {
    return byte <= 32 || byte == 160 || byte == 255;
}

// Keeps the line-end bytes in their order and drops the rest, so two texts compare equal when
// their sequence of line ends matches, whatever stands between them.
std::string LineEnds(const std::string& text) {
    std::string ends;
    std::copy_if(text.begin(), text.end(), std::back_inserter(ends),
                 [](char c) { return c == '\n' || c == '\r'; });
    return ends;
}

// The length is passed along so that a text with zero bytes inside arrives whole.
TextString Text(const std::string& bytes) {
    TextString text;
    text.AssignBytes(bytes.data(), static_cast<int>(bytes.size()));
    return text;
}

bool InAlphabet(const TextString& coded) {
    std::string text = Bytes(coded);
    // The cast is needed because isalnum is undefined for negative values other than EOF.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

TEST(LineScramblerTest, TextsRoundTripAndOtherKeysFail) {
    std::mt19937 random(2024);
    for (int round = 0; round < 3000; ++round) {
        std::string plain(std::uniform_int_distribution<size_t>(0, 200)(random), '\0');
        for (char& byte : plain) {
            byte = static_cast<char>(random());
        }
        // Key 0 gets every fifth round, since a random draw would hardly ever hit it.
        int32_t key = round % 5 == 0 ? 0 : static_cast<int32_t>(random());
        TextString coded;
        ASSERT_TRUE(LineScrambler::EncodeText(coded, Text(plain), key, round % 2 == 0));
        // Two characters per byte of: length digits, fillers of 0 to 8, the text, the seed.
        size_t length = static_cast<size_t>(coded.GetLength());
        // For a text of 10 bytes the bounds below give 36 to 68 characters. The 16 bytes between
        // the bounds leave room for two fillers of 8.
        ASSERT_EQ(length % 2, 0u);
        ASSERT_GE(length, 2 * (plain.size() + 8));
        ASSERT_LE(length, 2 * (plain.size() + 24));
        ASSERT_TRUE(InAlphabet(coded));

        TextString decoded;
        ASSERT_TRUE(LineScrambler::DecodeText(decoded, coded, key)) << "round " << round;
        ASSERT_EQ(Bytes(decoded), plain);

        TextString wrong;
        // The other key differs in its lowest bit alone, so even a near miss must be refused. A
        // refused text is handed back in coded form, not left empty.
        EXPECT_FALSE(LineScrambler::DecodeText(wrong, coded, key ^ 1)) << "round " << round;
        EXPECT_EQ(Bytes(wrong), Bytes(coded));
    }
}

// Equal text, key and flag still give different coded texts, so two coded texts cannot be compared
// to learn whether their plain texts match.
TEST(LineScramblerTest, EncodingTwiceGivesDifferentTexts) {
    TextString first;
    TextString second;
    ASSERT_TRUE(LineScrambler::EncodeText(first, "same", 42, true));
    ASSERT_TRUE(LineScrambler::EncodeText(second, "same", 42, true));
    EXPECT_NE(Bytes(first), Bytes(second));

    // Source and target are one object in both calls, so the input must be used before the output
    // overwrites it.
    TextString inPlace("same");
    ASSERT_TRUE(LineScrambler::EncodeText(inPlace, inPlace, 42, true));
    ASSERT_TRUE(LineScrambler::DecodeText(inPlace, inPlace, 42));
    EXPECT_EQ(Bytes(inPlace), "same");
}

TEST(LineScramblerTest, MalformedCodedTextsAreRejected) {
    TextString valid;
    ASSERT_TRUE(LineScrambler::EncodeText(valid, "hello", 7, false));
    std::string coded = Bytes(valid);
    // The five bytes of "hello" give at least 26 coded characters, so the cuts below stay in
    // range. Cutting to 6 characters leaves 3 bytes, and cutting 8 from the front drops 4 bytes
    // while the length stays even.
    const std::string cases[] = {
        "",
        coded.substr(1),                                 // odd length
        "!!" + coded,                                    // not in the alphabet
        coded.substr(0, 6),                              // fewer than 4 bytes
        coded.substr(0, coded.size() - 8) + "pppppppp",  // the seed is not decimal
        coded.substr(8),                                 // body cut: lengths no longer fit
    };
    for (const std::string& text : cases) {
        TextString out;
        EXPECT_FALSE(LineScrambler::DecodeText(out, Text(text), 7)) << text;
        EXPECT_EQ(Bytes(out), text);
    }

    // Any damage to a coded text is either rejected or decodes to some text, never a fault.
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = coded;
        // The replacements all belong to the alphabet, so the damage passes that check and reaches
        // the later ones.
        damaged[random() % damaged.size()] = "pkce-_QrZ0"[random() % 10];
        if (round % 3 == 0) {
            // Removes 0, 8 or 16 characters, which keeps the length even.
            damaged.erase(0, 8 * (random() % 3));
        }
        TextString out;
        if (LineScrambler::DecodeText(out, Text(damaged), 7)) {
            // Two characters carry one byte, so the decoded text can be at most half as long.
            EXPECT_LE(out.GetLength(), static_cast<int>(damaged.size() / 2));
        } else {
            EXPECT_EQ(Bytes(out), damaged);
        }
    }
}

TEST(LineScramblerTest, KeyChecksumAddsSignedLittleEndianGroups) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Bytes count as signed: "\xFF" gives -1, and 0x80 as second byte adds 0xFFFF8000, which with
    // the 1 makes -32767. "ABCDE" is one full group with 'A' lowest, plus 0x45 from the rest. The
    // last sum, 0xC8C6C4C2, exceeds int32_t, so it is formed unsigned and then cast.
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"ABCDE", 0x44434241 + 0x45},
        {"\xFF", -1},
        {"\x01\x80", static_cast<int32_t>(0x01u + 0xFFFF8000u)},
        {"abcdabcd", static_cast<int32_t>(2u * 0x64636261u)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineScrambler::KeyChecksum(c.text), c.expected) << (c.text ? c.text : "null");
    }
}

TEST(LineScramblerTest, StreamsRoundTripInEveryModeAndChunking) {
    std::mt19937 random(4711);
    for (int round = 0; round < 3000; ++round) {
        int32_t mode = round % 8;
        int32_t key = static_cast<int32_t>(random());
        std::string data =
            RandomData(random, std::uniform_int_distribution<size_t>(0, 700)(random));
        LineScrambler coder(key, mode);
        LineScrambler decoder(key, mode);
        std::string coded;
        std::string decoded;
        // Coded chunks go to the decoder exactly as they were made; cutting them elsewhere is
        // tried further down, for modes without packing.
        for (const std::string& chunk : Split(data, random, 120)) {
            std::string codedChunk = Encode(coder, chunk);
            coded += codedChunk;
            decoded += Decode(decoder, codedChunk);
        }
        ASSERT_EQ(decoded, data) << "round " << round << " mode " << mode;
        // Holds for empty data too, because Split still yields one piece and so Encode runs once.
        EXPECT_TRUE(decoder.IsCoded());

        if ((mode & LineScrambler::kPrintable) != 0) {
            for (unsigned char byte : coded) {
                // In line mode the line ends themselves are exempt from the printable rule.
                if ((mode & LineScrambler::kLineMode) == 0 || (byte != '\n' && byte != '\r')) {
                    ASSERT_FALSE(IsForbiddenInPrintable(byte)) << "round " << round;
                }
            }
        }
        if ((mode & LineScrambler::kPackRuns) == 0) {
            if ((mode & LineScrambler::kLineMode) != 0) {
                ASSERT_EQ(LineEnds(coded), LineEnds(data)) << "round " << round;
            }
            // Without packing the coded stream may be cut anywhere on its way, header included.
            LineScrambler receiver(key, mode);
            std::string received;
            // A fresh receiver is used because the first decoder has already moved on through the
            // stream. Pieces of at most 7 bytes also split the header.
            for (const std::string& piece : Split(coded, random, 7)) {
                received += Decode(receiver, piece);
            }
            ASSERT_EQ(received, data) << "round " << round << " mode " << mode;
        }
    }
}

TEST(LineScramblerTest, DecoderWaitsForASplitHeader) {
    LineScrambler coder(77, 0);
    std::string coded = Encode(coder, "payload");
    LineScrambler decoder(77, 0);
    // Three bytes are too few to settle the header, so the decoder holds them and returns nothing.
    // The next call uses them together with the rest, and no payload byte is lost.
    EXPECT_EQ(Decode(decoder, coded.substr(0, 3)), "");
    EXPECT_FALSE(decoder.IsCoded());
    EXPECT_EQ(Decode(decoder, coded.substr(3)), "payload");
    EXPECT_TRUE(decoder.IsCoded());
}

TEST(LineScramblerTest, WrongKeyOrPlainDataPassesThroughUnchanged) {
    LineScrambler coder(1234, 6);
    std::string coded = Encode(coder, "secret text that is long enough");
    LineScrambler wrongKey(4321, 6);
    EXPECT_EQ(Decode(wrongKey, coded), coded);
    EXPECT_FALSE(wrongKey.IsCoded());
    // The decision is final: once the header has failed to match, later chunks pass straight
    // through.
    EXPECT_EQ(Decode(wrongKey, "next"), "next");

    // Plain data fed a byte at a time comes out once it is clear that no header is there.
    std::string plain(1000, 'p');
    LineScrambler decoder(1234, 6);
    std::string out;
    for (char byte : plain) {
        out += Decode(decoder, std::string(1, byte));
    }
    EXPECT_EQ(out, plain);
    EXPECT_FALSE(decoder.IsCoded());
}

TEST(LineScramblerTest, PackedLinesNeverGainLineEnds) {
    // Runs of 10 and 13 equal bytes would give a count byte equal to a line end.
    std::string line = std::string(10, 'A') + "x" + std::string(13, 'B') + "y" +
                       std::string(10, '\x9E') + "z" + std::string(255 + 10, 'C');
    LineScrambler coder(99, 7);
    LineScrambler decoder(99, 7);
    for (int i = 0; i < 50; ++i) {
        std::string coded = Encode(coder, line);
        EXPECT_EQ(coded.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Decode(decoder, coded), line);
    }
}

TEST(LineScramblerTest, TamperedStreamsDecodeWithoutFault) {
    std::mt19937 random(99);
    for (int round = 0; round < 500; ++round) {
        int32_t mode = round % 8;
        LineScrambler coder(5, mode);
        std::string coded = Encode(coder, RandomData(random, 300));
        for (int flips = 0; flips < 5; ++flips) {
            // Positions may repeat and may fall in the header, so some streams are decoded and
            // others may pass through as plain data.
            coded[random() % coded.size()] = static_cast<char>(random());
        }
        LineScrambler decoder(5, mode);
        std::string out = Decode(decoder, coded);
        // The second pass continues with whatever state the damaged bytes left behind.
        out += Decode(decoder, coded);
        // Allows 255 output bytes for each coded byte in each of the two calls: 400 coded bytes
        // may give at most 204000.
        EXPECT_LE(out.size(), 2 * 255 * coded.size());
    }
}

}  // namespace

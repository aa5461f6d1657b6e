#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TextString;

// The system's own scrambling codec: a text codec (EncodeText, DecodeText) that turns a text into
// printable characters of a 64-character alphabet and back, and a coder for byte streams.
//
// One stream coder object codes one stream in one direction: the first Encode writes a short
// header (a seed and a check word) and the generator and escape cursor run on across calls, so
// the chunks must be decoded in the order they were coded, by a decoder made with the same key
// and line-mode bit.
//
// A decoder gathers the header even when it arrives split over several chunks; until it is
// complete Decode gives an empty result. A stream whose header does not check out (another key,
// or plain data) is passed through unchanged.
class LineScrambler {
public:
    // Mode bits.
    static constexpr int32_t kLineMode = 1;   // carriage return and line feed pass unscrambled
    static constexpr int32_t kPackRuns = 2;   // pack runs of equal bytes before scrambling
    static constexpr int32_t kPrintable = 4;  // scrambled bytes avoid 0..32, 160 and 255

    LineScrambler(int32_t key, int32_t mode);

    LineScrambler(const LineScrambler&) = delete;
    LineScrambler& operator=(const LineScrambler&) = delete;

    // Starts a new stream; the escape cursor runs on.
    void Reset(int32_t key, int32_t mode);

    // Code or decode the next chunk. The result stays valid until the next call on this object;
    // its length is GetResultLength.
    const char* Encode(const char* bytes, int32_t length);
    const char* Decode(const char* bytes, int32_t length);
    int32_t GetResultLength() const noexcept { return static_cast<int32_t>(out.size()); }

    // After a Decode: true when the stream carried a valid header for this key.
    bool IsCoded() const noexcept { return coded; }

    // The key number of a key text: the sum, modulo 2^32, of its groups of four signed bytes
    // read as little-endian numbers. 0 for null.
    static int32_t KeyChecksum(const char* text);

    // Scrambles text under key (0: none) into out. Two calls give different results; both decode
    // to the text. With verify the result is decoded again and compared: a mismatch, or a text too
    // long to code, empties out and gives false. out may be the text itself.
    static bool EncodeText(TextString& out, const TextString& text, int32_t key, bool verify);

    // Unscrambles a text made by EncodeText with the same key into out. A text that is not such a
    // coded text (another key, damaged, or plain) gives false and leaves the coded text in out.
    static bool DecodeText(TextString& out, const TextString& coded, int32_t key);

private:
    using ByteTable = std::array<uint8_t, 256>;

    uint32_t Advance();
    uint8_t NextKeyByte() { return static_cast<uint8_t>(Advance() >> 24); }
    void StartGenerator(uint32_t seed);
    uint8_t CurrentEscape() const;
    void MoveEscapeCursor();

    void ScrambleByte(uint8_t byte, const ByteTable& table);
    void Scramble(const uint8_t* bytes, size_t length, const ByteTable& table);
    void WriteHeader();
    void Pack(const uint8_t* bytes, size_t length);

    // Takes header bytes from the chunk; returns how many it used once the header is decided,
    // or the whole length while it is still incomplete.
    size_t ReadHeader(const uint8_t* bytes, size_t length);
    void TakeHeaderByte(uint8_t plain);
    void Unscramble(const uint8_t* bytes, size_t length, std::vector<uint8_t>& into);
    void Unpack();
    void FillPassTable(bool withClassTable);

    ByteTable passTable{};
    ByteTable classTable{};
    uint32_t state = 0;
    int32_t mode = 0;
    int32_t streamMode = 0;
    int32_t key = 0;
    std::vector<uint8_t> out;
    std::vector<uint8_t> work;
    size_t escapeCursor = 0;
    bool headerDone = false;
    bool coded = false;

    // A decoder's header while it is gathered: the raw bytes of earlier chunks (passed through
    // should the header prove invalid) and the header bytes unscrambled so far.
    std::vector<uint8_t> headerInput;
    std::array<uint8_t, 10> header{};
    size_t headerLength = 0;
};

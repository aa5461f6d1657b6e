/*
 * Holds two codecs that both XOR data with a generated key sequence. EncodeText frames a text with
 * fillers, reverses and XORs it, then writes each byte as two alphabet characters; DecodeText
 * undoes these steps in the opposite order. The stream side keeps its generator, escape cursor and
 * buffers in the object: Encode emits a header before the payload, and Decode gathers that header,
 * takes the packing mode from it and unscrambles the rest. Both directions must draw key bytes at
 * the same points, or the data after the first difference no longer decodes.
 */
#include "foundation/LineScrambler.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "foundation/LittleEndian.h"
#include "foundation/TextString.h"

namespace {

// ---- Text codec ----

// 64 different characters, seen as 4 rows of 16: byte i of a coded text is written as two
// characters of row i mod 4, its low and its high 4 bits.
constexpr char kAlphabet[] = "pkceEK-8jbCiYudR9ISqnNoZ42g0fGl6hyPAUM1vLF5xWaDHmT_sOBV73wtXJzQr";
// The terminating zero is not counted. The 6-bit masks and the four rows of 16 index the alphabet
// correctly only with exactly 64 characters.
static_assert(sizeof kAlphabet - 1 == 64);

// Part of the coded format: another multiplier or increment makes existing texts undecodable. With
// these two values the 16-bit generator visits all 65536 states before it repeats.
constexpr uint16_t kTextMultiplier = 0x6F35;
constexpr uint16_t kTextIncrement = 0x3A1B;
// Seeds stay below this, so that each is written in four digits.
constexpr int kSeedLimit = 9999;
constexpr int kSeedDigits = 4;
constexpr int kLengthDigits = 2;
// Each step adds at most one character to each filler, so 8 is also the largest filler length
// DecodeText accepts.
constexpr int kFillerSteps = 8;
// The length digits and the seed around a text, and two fillers of at most 8 characters.
constexpr int kMaxFraming = 2 * kLengthDigits + 2 * kFillerSteps + kSeedDigits;

// The next seed of the process; the counter starts from the clock.
std::atomic<int> seedCounter{0};

// A counter of 0 means that the clock supplies the seed. That holds at the start and again after
// seed 9998, because (9998 + 1) % 9999 is 0.
int TakeSeed() {
    int current = seedCounter.load(std::memory_order_relaxed);
    for (;;) {
        int seed =
            current != 0 ? current : static_cast<int>((std::time(nullptr) & 0xFFFF) % kSeedLimit);
        // A failed exchange loads the counter's present value into current, and the loop works out
        // a new seed from it. Two threads therefore cannot both take the same counter step.
        if (seedCounter.compare_exchange_weak(current, (seed + 1) % kSeedLimit,
                                              std::memory_order_relaxed)) {
            return seed;
        }
    }
}

uint16_t AdvanceText(uint16_t& state) {
    // The product is computed as int. Its largest value, 65535 * 0x6F35, is 1865715915 and still
    // fits; a multiplier above 0x8000 could overflow before the cast cuts the result to 16 bits.
    state = static_cast<uint16_t>(state * kTextMultiplier + kTextIncrement);
    return state;
}

// Folds the two halves of the key into the seed; key 0 leaves the seed as it is. Seed 5 with key
// 0x00010003 gives 5 ^ 3 ^ 1 = 7.
uint16_t ScrambleStart(int seed, int32_t key) {
    auto start = static_cast<uint16_t>(seed);
    if (key != 0) {
        auto bits = static_cast<uint32_t>(key);
        start ^= static_cast<uint16_t>(bits & 0xFFFF) ^ static_cast<uint16_t>(bits >> 16);
    }
    return start;
}

// The same operation scrambles and unscrambles.
void XorWithGenerator(std::string& bytes, size_t length, uint16_t start) {
    uint16_t state = start;
    for (size_t i = 0; i < length; ++i) {
        // The state advances before its first use, and bits 4 to 11 form the key byte. The
        // separate length lets DecodeText leave the seed digits at the end untouched.
        bytes[i] = static_cast<char>(bytes[i] ^ ((AdvanceText(state) & 0x0FF0) >> 4));
    }
}

// Zero padding gives each number a fixed width, so the decoder can find it without a separator: 37
// in four digits is "0037". The buffer holds at most 7 digits and the zero.
void AppendDigits(std::string& out, int value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    out += text;
}

// The value of a run of decimal digits; -1 when a byte is not a digit.
int ParseDigits(const char* text, int digits) {
    // The caller must have made sure that this many bytes are readable; there is no check for the
    // end of the text here.
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Text "Hi" with fillers "ab" and "c" becomes "02abHic01" and reversed "10ciHba20". These 9 bytes
// are XORed, the 4 seed digits follow in plain form, and the 13 bytes are written as 26
// characters.
void EncodeTextOnce(TextString& out, const TextString& text, int32_t key) {
    int seed = TakeSeed();
    // The fillers come from a generator run of their own, started from the seed without the key.
    // The decoder need not repeat it, since the filler lengths are written into the text.
    auto state = static_cast<uint16_t>(seed);
    AdvanceText(state);
    AdvanceText(state);
    std::string fillerA;
    std::string fillerB;
    for (int step = 0; step < kFillerSteps; ++step) {
        // Bit 13 decides whether this step adds a character, and bits 5 to 10 of the same state
        // choose it. The generator moves on either way.
        if ((AdvanceText(state) & 0x2000) != 0) {
            fillerA += kAlphabet[(state >> 5) & 0x3F];
        }
        if ((AdvanceText(state) & 0x2000) != 0) {
            fillerB += kAlphabet[(state >> 5) & 0x3F];
        }
    }
    std::string work;
    work.reserve(static_cast<size_t>(text.GetLength() + kMaxFraming));
    AppendDigits(work, static_cast<int>(fillerA.size()), kLengthDigits);
    work += fillerA;
    work.append(text.GetText(), static_cast<size_t>(text.GetLength()));
    work += fillerB;
    AppendDigits(work, static_cast<int>(fillerB.size()), kLengthDigits);
    std::reverse(work.begin(), work.end());
    XorWithGenerator(work, work.size(), ScrambleStart(seed, key));
    // Added after the XOR because the decoder needs the seed before it can unscramble anything.
    AppendDigits(work, seed, kSeedDigits);

    out.SetLength(static_cast<int>(2 * work.size()), false);
    char* coded = out.GetBuffer();
    for (size_t i = 0; i < work.size(); ++i) {
        auto byte = static_cast<uint8_t>(work[i]);
        const char* row = kAlphabet + 16 * (i % 4);
        // The low half comes first. Byte 0x4A at index 0 uses the first row: position 10 is 'C'
        // and position 4 is 'E', giving "CE".
        coded[2 * i] = row[byte & 0x0F];
        coded[2 * i + 1] = row[byte >> 4];
    }
}

// Maps pairs of alphabet characters back to bytes; false for a character outside the alphabet or
// an odd count.
bool UnmapText(const TextString& coded, std::string& bytes) {
    // Built once, on the first call. It covers all 256 byte values, so a character of any value
    // can index it once cast to unsigned.
    static const std::array<int8_t, 256> positions = [] {
        std::array<int8_t, 256> table;
        table.fill(-1);
        for (int i = 0; i < 64; ++i) {
            table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
        }
        return table;
    }();
    auto length = static_cast<size_t>(coded.GetLength());
    if (length % 2 != 0) {
        return false;
    }
    const char* text = coded.GetText();
    bytes.resize(length / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int low = positions[static_cast<uint8_t>(text[2 * i])];
        int high = positions[static_cast<uint8_t>(text[2 * i + 1])];
        if (low < 0 || high < 0) {
            return false;
        }
        auto rowStart = static_cast<unsigned>(16 * (i % 4));
        // Reverses the row lookup: "CE" at index 0 gives 10 | (4 << 4) = 0x4A. A character from
        // another row is not refused here; the unsigned difference wraps and the mask keeps one
        // arbitrary byte, which the checks in DecodeText then have to judge.
        unsigned byte = (static_cast<unsigned>(low) - rowStart) |
                        ((static_cast<unsigned>(high) - rowStart) << 4);
        bytes[i] = static_cast<char>(byte & 0xFF);
    }
    return true;
}

// ---- Stream coder ----

// Escape characters, used in turn; 77 printable characters, 76 of them different.
constexpr char kEscapes[] =
    "lY]}uJt;vw35NRVm=oMcg(SadUD/bH._7TFEiOs-}r|~,yq&%:^>861n*[`2?jI!CB+4'XfQPA@$h";
constexpr size_t kEscapeCount = sizeof kEscapes - 1;
static_assert(kEscapeCount == 77);

// The check word and both generator constants belong to the stream format, so coder and decoder
// must agree on them.
constexpr uint32_t kCheckWord = 0x6A435A0E;
constexpr uint32_t kMultiplier = 0x9E3779B5;
constexpr uint32_t kIncrement = 0x7F4A7C15;

// Table values: scramble, must not appear in scrambled output, pass through unchanged.
constexpr uint8_t kScramble = 0;
constexpr uint8_t kForbidden = 1;
constexpr uint8_t kPass = 2;

constexpr uint8_t kRunMarker = 0x9E;
// The run length is stored in a single byte.
constexpr size_t kLongestRun = 255;

// Seed word, check word and two flag bytes.
constexpr size_t kHeaderLength = 10;
// Escapes make a header longer than kHeaderLength bytes, but never by this much; a stream that
// has not given a header within this many bytes has none.
constexpr size_t kMaxHeaderInput = 256;
// GetResultLength reports the size as int32_t, so Unpack must not let a result grow beyond this.
constexpr size_t kMaxResultLength = std::numeric_limits<int32_t>::max();

// Returned for empty results because data() of an empty vector may be null.
constexpr char kEmptyResult[] = "";

// A run length never equals a line feed or a carriage return, so that the packed data holds
// those bytes only where the input did.
size_t AvoidLineEnds(size_t run) {
    // A run of 13 is written as 12 and a run of 10 as 9; Pack meets the remaining byte again on
    // its next round.
    if (run == '\n' || run == '\r') {
        return run - 1;
    }
    return run;
}

}  // namespace

LineScrambler::LineScrambler(int32_t key, int32_t mode) {
    // Entries not set here stay kScramble from the zero initialisation. Reset leaves this table
    // alone, so filling it once per object is enough.
    for (int byte = 0; byte <= 32; ++byte) {
        classTable[byte] = kForbidden;
    }
    classTable[160] = kForbidden;
    classTable[255] = kForbidden;
    Reset(key, mode);
}

// Invalidates pointers returned earlier. passTable keeps its old content, which does no harm
// because a completed header refills it before payload uses it.
void LineScrambler::Reset(int32_t key, int32_t mode) {
    out = {};
    work = {};
    this->mode = mode;
    streamMode = 0;
    state = 0;
    headerDone = false;
    coded = false;
    this->key = key;
    headerInput = {};
    headerLength = 0;
}

int32_t LineScrambler::KeyChecksum(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    uint32_t sum = 0;
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        // The sign extension is part of the result: byte 0xFF at index 0 adds 0xFFFFFFFF, which is
        // minus 1, not 255. For "abcde" the sum is 0x64636261 + 0x65 = 0x646362C6.
        uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
        sum += byte << (8 * (i % 4));
    }
    return static_cast<int32_t>(sum);
}

bool LineScrambler::EncodeText(TextString& out, const TextString& text, int32_t key, bool verify) {
    // Each byte becomes two characters and the framing adds up to 24 bytes, so this bound keeps
    // the coded length within TextString::kMaxLength.
    if (text.GetLength() > TextString::kMaxLength / 2 - kMaxFraming) {
        out.Clear();
        return false;
    }
    // Coding into a local text keeps the original intact for the comparison below, even when out
    // and text are the same object.
    TextString coded;
    EncodeTextOnce(coded, text, key);
    if (verify) {
        TextString check;
        if (!DecodeText(check, coded, key) || check.GetLength() != text.GetLength() ||
            std::memcmp(check.GetText(), text.GetText(), static_cast<size_t>(text.GetLength())) !=
                0) {
            out.Clear();
            return false;
        }
    }
    out = std::move(coded);
    return true;
}

// Every length read from the decoded bytes is checked before it is used: a wrong key or a
// damaged text gives arbitrary bytes there.
bool LineScrambler::DecodeText(TextString& out, const TextString& coded, int32_t key) {
    // out is not written before decoding has succeeded, so when both names mean one object it
    // still holds the coded text and needs no copy.
    auto fail = [&out, &coded] {
        if (&out != &coded) {
            out.Copy(coded);
        }
        return false;
    };
    std::string bytes;
    if (!UnmapText(coded, bytes) || bytes.size() < kSeedDigits) {
        return fail();
    }
    size_t bodyLength = bytes.size() - kSeedDigits;
    int seed = ParseDigits(bytes.data() + bodyLength, kSeedDigits);
    // The body must hold both filler-length fields, or the two reads after unscrambling would
    // leave it.
    if (seed < 0 || bodyLength < 2 * kLengthDigits) {
        return fail();
    }
    // Coding reversed first and XORed second, so the XOR is undone first here. Both steps leave
    // out the seed digits.
    XorWithGenerator(bytes, bodyLength, ScrambleStart(seed, key));
    std::reverse(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bodyLength));
    int fillerA = ParseDigits(bytes.data(), kLengthDigits);
    int fillerB = ParseDigits(bytes.data() + bodyLength - kLengthDigits, kLengthDigits);
    // Bounding the sum by the body length keeps the unsigned subtraction below from wrapping. In
    // the "Hi" example it is 9 - 4 - 3 = 2 bytes, starting at offset 2 + 2.
    if (fillerA < 0 || fillerA > kFillerSteps || fillerB < 0 || fillerB > kFillerSteps ||
        static_cast<size_t>(2 * kLengthDigits + fillerA + fillerB) > bodyLength) {
        return fail();
    }
    size_t textLength = bodyLength - 2 * kLengthDigits - static_cast<size_t>(fillerA + fillerB);
    out.AssignBytes(bytes.data() + kLengthDigits + fillerA, static_cast<int>(textLength));
    return true;
}

uint32_t LineScrambler::Advance() {
    state = state * kMultiplier + kIncrement;
    return state;
}

// Two values are discarded before the first key byte. Changing that number changes the whole key
// sequence, and streams coded earlier no longer decode.
void LineScrambler::StartGenerator(uint32_t seed) {
    state = seed;
    Advance();
    Advance();
}

uint8_t LineScrambler::CurrentEscape() const {
    return static_cast<uint8_t>(kEscapes[escapeCursor]);
}

// Coder and decoder each move on by one per escape, and index 76 is followed by 0. Since Reset
// keeps the cursor, both sides must also agree on it when a new stream begins.
void LineScrambler::MoveEscapeCursor() {
    escapeCursor = escapeCursor + 1 == kEscapeCount ? 0 : escapeCursor + 1;
}

void LineScrambler::FillPassTable(bool withClassTable) {
    if (withClassTable) {
        passTable = classTable;
    } else {
        passTable.fill(kScramble);
    }
    // Set last, so that line ends pass even when the class table has marked bytes 10 and 13 as
    // forbidden.
    if ((mode & kLineMode) != 0) {
        passTable['\r'] = kPass;
        passTable['\n'] = kPass;
    }
}

const char* LineScrambler::Encode(const char* bytes, int32_t length) {
    out.clear();
    const auto* input = reinterpret_cast<const uint8_t*>(bytes);
    // A null pointer or a negative length counts as an empty chunk; the first call still writes
    // the header then.
    size_t count = bytes == nullptr || length <= 0 ? 0 : static_cast<size_t>(length);
    if (!headerDone) {
        WriteHeader();
    }
    if ((mode & kPackRuns) != 0) {
        // Runs are packed within one chunk only; equal bytes at the end of one call and the start
        // of the next are not joined.
        Pack(input, count);
        Scramble(work.data(), work.size(), passTable);
    } else {
        Scramble(input, count, passTable);
    }
    return out.empty() ? kEmptyResult : reinterpret_cast<const char*>(out.data());
}

void LineScrambler::WriteHeader() {
    StartGenerator(static_cast<uint32_t>(std::time(nullptr)));
    // The state after the two discarded steps, not the clock value itself, is what the header
    // carries.
    uint32_t seed = state;
    uint8_t word[4];
    // The seed word is scrambled under the key alone, the only thing the decoder knows at this
    // point. Everything after it uses the generator restarted from the seed.
    StartGenerator(static_cast<uint32_t>(key));
    PutLe32(word, seed);
    // The header uses classTable in every mode. No entry there is kPass, so even a header byte of
    // 10 or 13 is scrambled, and the decoder can read it before it knows any flags.
    Scramble(word, sizeof word, classTable);
    StartGenerator(seed);
    PutLe32(word, kCheckWord);
    Scramble(word, sizeof word, classTable);
    const uint8_t flags[2] = {static_cast<uint8_t>((mode & kLineMode) != 0 ? 1 : 0),
                              static_cast<uint8_t>((mode & kPackRuns) != 0 ? 1 : 0)};
    Scramble(flags, sizeof flags, classTable);
    FillPassTable((mode & kPrintable) != 0);
    headerDone = true;
}

// A scrambled byte that would collide with the current escape character or with a byte the table
// keeps out of the output is replaced by that escape character, and the byte is scrambled again
// with the next generator value.
void LineScrambler::ScrambleByte(uint8_t byte, const ByteTable& table) {
    if (table[byte] == kPass) {
        out.push_back(byte);
        return;
    }
    for (;;) {
        // Each attempt uses up a key byte, including one that ends in an escape. Byte 0x41 with
        // key byte 0x5D gives 0x1C, which classTable forbids, so 'l' (at cursor 0) goes out; the
        // next key byte 0x12 then gives 0x53.
        uint8_t scrambled = byte ^ NextKeyByte();
        // A kPass value is refused here as well as a forbidden one. In line mode a line end in the
        // output therefore stands for itself, and the decoder can copy it without a key byte.
        if (scrambled != CurrentEscape() && table[scrambled] == kScramble) {
            out.push_back(scrambled);
            return;
        }
        out.push_back(CurrentEscape());
        MoveEscapeCursor();
    }
}

void LineScrambler::Scramble(const uint8_t* bytes, size_t length, const ByteTable& table) {
    out.reserve(out.size() + length + length / 8 + 16);
    for (size_t i = 0; i < length; ++i) {
        ScrambleByte(bytes[i], table);
    }
}

void LineScrambler::Pack(const uint8_t* bytes, size_t length) {
    work.clear();
    work.reserve(length + length / 8 + 2);
    size_t position = 0;
    while (position < length) {
        uint8_t byte = bytes[position];
        size_t run = 1;
        // With fewer than four bytes left no run can be worth packing, so run stays 1.
        if (length - position >= 4) {
            while (run < kLongestRun && position + run < length && bytes[position + run] == byte) {
                ++run;
            }
            run = AvoidLineEnds(run);
        }
        // Tested before the run length because a marker byte in the data needs the coded form even
        // when it stands alone. A single 0x9E becomes 9E 00, five of them become 9E 05 9E; count 0
        // is free for this since a run is at least 1.
        if (byte == kRunMarker) {
            work.push_back(kRunMarker);
            work.push_back(run == 1 ? 0 : static_cast<uint8_t>(run));
            if (run > 1) {
                work.push_back(kRunMarker);
            }
            position += run;
        } else if (run > 3) {
            work.push_back(kRunMarker);
            work.push_back(static_cast<uint8_t>(run));
            work.push_back(byte);
            position += run;
        } else {
            work.push_back(byte);
            ++position;
        }
    }
}

const char* LineScrambler::Decode(const char* bytes, int32_t length) {
    out.clear();
    const auto* input = reinterpret_cast<const uint8_t*>(bytes);
    size_t count = bytes == nullptr || length <= 0 ? 0 : static_cast<size_t>(length);
    if (!headerDone) {
        size_t used = ReadHeader(input, count);
        if (!headerDone) {
            // Keeps the raw chunk, since it must be handed out unchanged if the header proves
            // invalid.
            headerInput.insert(headerInput.end(), input, input + count);
            return kEmptyResult;
        }
        if (!coded) {
            // The held-back chunks come first and then the whole current one, including the bytes
            // ReadHeader has already looked at.
            out.swap(headerInput);
            out.insert(out.end(), input, input + count);
        }
        headerInput = {};
        input += used;
        count -= used;
        if (!coded) {
            return out.empty() ? kEmptyResult : reinterpret_cast<const char*>(out.data());
        }
    }
    if (!coded) {
        out.assign(input, input + count);
    } else if ((streamMode & kPackRuns) != 0) {
        // Unpack remembers nothing between calls, so a marker, its count and its byte have to
        // arrive in the same chunk.
        work.clear();
        Unscramble(input, count, work);
        Unpack();
    } else {
        Unscramble(input, count, out);
    }
    return out.empty() ? kEmptyResult : reinterpret_cast<const char*>(out.data());
}

size_t LineScrambler::ReadHeader(const uint8_t* bytes, size_t length) {
    // Only the start of a stream loads the key; for later chunks of a split header the generator
    // must run on.
    if (headerInput.empty() && headerLength == 0) {
        StartGenerator(static_cast<uint32_t>(key));
    }
    for (size_t i = 0; i < length; ++i) {
        // Counts the bytes of earlier chunks too. Giving up here leaves coded false, which makes
        // Decode pass the data through.
        if (headerInput.size() + i >= kMaxHeaderInput) {
            headerDone = true;
            return i;
        }
        // Drawn before the escape test because the coder also spent a key byte on the attempt it
        // replaced by the escape.
        uint8_t keyByte = NextKeyByte();
        if (bytes[i] == CurrentEscape()) {
            MoveEscapeCursor();
            continue;
        }
        TakeHeaderByte(bytes[i] ^ keyByte);
        if (headerDone) {
            return i + 1;
        }
    }
    return length;
}

// The seed word restarts the generator; the check word decides whether the stream is coded for
// this key; the flag bytes give the stream's mode.
void LineScrambler::TakeHeaderByte(uint8_t plain) {
    header[headerLength++] = plain;
    if (headerLength == 4) {
        // Happens before the fifth byte draws its key byte, matching the restart in WriteHeader.
        StartGenerator(GetLe32(header.data()));
    } else if (headerLength == 8 && GetLe32(header.data() + 4) != kCheckWord) {
        headerDone = true;
    } else if (headerLength == kHeaderLength) {
        // Whether to unpack comes from the stream, but FillPassTable reads this object's own mode,
        // so the line-mode bit must already match.
        streamMode =
            ((header[8] & 1) != 0 ? kLineMode : 0) | ((header[9] & 1) != 0 ? kPackRuns : 0);
        // Decoding looks only for kPass entries; the forbidden ones matter just for choosing
        // output, so the class table is not needed.
        FillPassTable(false);
        coded = true;
        headerDone = true;
    }
}

void LineScrambler::Unscramble(const uint8_t* bytes, size_t length, std::vector<uint8_t>& into) {
    into.reserve(into.size() + length);
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = bytes[i];
        // A passed byte draws no key byte, just as in ScrambleByte.
        if (passTable[byte] == kPass) {
            into.push_back(byte);
            continue;
        }
        uint8_t keyByte = NextKeyByte();
        if (byte == CurrentEscape()) {
            MoveEscapeCursor();
        } else {
            into.push_back(byte ^ keyByte);
        }
    }
}

void LineScrambler::Unpack() {
    out.reserve(work.size());
    size_t position = 0;
    while (position < work.size()) {
        size_t left = work.size() - position;
        uint8_t byte = work[position];
        size_t run = 1;
        size_t step = 1;
        // A marker as the very last byte has no count and is copied as an ordinary byte.
        if (byte == kRunMarker && left >= 2) {
            if (work[position + 1] == 0) {
                step = 2;
            } else if (left == 2) {
                break;  // a count without its byte at the very end gives nothing
            } else {
                // Expands 9E 07 61 into seven 'a' and moves on by three bytes.
                run = work[position + 1];
                byte = work[position + 2];
                step = 3;
            }
        }
        if (out.size() + run > kMaxResultLength) {
            break;
        }
        out.insert(out.end(), run, byte);
        position += step;
    }
}

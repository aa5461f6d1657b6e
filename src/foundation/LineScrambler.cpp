#include "foundation/LineScrambler.h"

#include <cstring>
#include <ctime>
#include <limits>

namespace {

// Escape characters, used in turn; 77 printable characters, 76 of them different.
constexpr char kEscapes[] =
    "lY]}uJt;vw35NRVm=oMcg(SadUD/bH._7TFEiOs-}r|~,yq&%:^>861n*[`2?jI!CB+4'XfQPA@$h";
constexpr size_t kEscapeCount = sizeof kEscapes - 1;
static_assert(kEscapeCount == 77);

constexpr uint32_t kCheckWord = 0x6A435A0E;
constexpr uint32_t kMultiplier = 0x9E3779B5;
constexpr uint32_t kIncrement = 0x7F4A7C15;

// Table values: scramble, must not appear in scrambled output, pass through unchanged.
constexpr uint8_t kScramble = 0;
constexpr uint8_t kForbidden = 1;
constexpr uint8_t kPass = 2;

constexpr uint8_t kRunMarker = 0x9E;
constexpr size_t kLongestRun = 255;

// Seed word, check word and two flag bytes.
constexpr size_t kHeaderLength = 10;
// Escapes make a header longer than kHeaderLength bytes, but never by this much; a stream that
// has not given a header within this many bytes has none.
constexpr size_t kMaxHeaderInput = 256;
constexpr size_t kMaxResultLength = std::numeric_limits<int32_t>::max();

constexpr char kEmptyResult[] = "";

uint32_t GetLe32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A run length never equals a line feed or a carriage return, so that the packed data holds
// those bytes only where the input did.
size_t AvoidLineEnds(size_t run) {
    if (run == '\n' || run == '\r') {
        return run - 1;
    }
    return run;
}

}  // namespace

LineScrambler::LineScrambler(int32_t key, int32_t mode) {
    for (int byte = 0; byte <= 32; ++byte) {
        classTable_[byte] = kForbidden;
    }
    classTable_[160] = kForbidden;
    classTable_[255] = kForbidden;
    Reset(key, mode);
}

void LineScrambler::Reset(int32_t key, int32_t mode) {
    out_ = {};
    work_ = {};
    mode_ = mode;
    streamMode_ = 0;
    state_ = 0;
    headerDone_ = false;
    coded_ = false;
    key_ = key;
    headerInput_ = {};
    headerLength_ = 0;
}

int32_t LineScrambler::KeyChecksum(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    uint32_t sum = 0;
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
        sum += byte << (8 * (i % 4));
    }
    return static_cast<int32_t>(sum);
}

uint32_t LineScrambler::Advance() {
    state_ = state_ * kMultiplier + kIncrement;
    return state_;
}

void LineScrambler::StartGenerator(uint32_t seed) {
    state_ = seed;
    Advance();
    Advance();
}

uint8_t LineScrambler::CurrentEscape() const {
    return static_cast<uint8_t>(kEscapes[escapeCursor_]);
}

void LineScrambler::MoveEscapeCursor() {
    escapeCursor_ = escapeCursor_ + 1 == kEscapeCount ? 0 : escapeCursor_ + 1;
}

void LineScrambler::FillPassTable(bool withClassTable) {
    if (withClassTable) {
        passTable_ = classTable_;
    } else {
        passTable_.fill(kScramble);
    }
    if ((mode_ & kLineMode) != 0) {
        passTable_['\r'] = kPass;
        passTable_['\n'] = kPass;
    }
}

const char* LineScrambler::Encode(const char* bytes, int32_t length) {
    out_.clear();
    const auto* input = reinterpret_cast<const uint8_t*>(bytes);
    size_t count = bytes == nullptr || length <= 0 ? 0 : static_cast<size_t>(length);
    if (!headerDone_) {
        WriteHeader();
    }
    if ((mode_ & kPackRuns) != 0) {
        Pack(input, count);
        Scramble(work_.data(), work_.size(), passTable_);
    } else {
        Scramble(input, count, passTable_);
    }
    return out_.empty() ? kEmptyResult : reinterpret_cast<const char*>(out_.data());
}

void LineScrambler::WriteHeader() {
    StartGenerator(static_cast<uint32_t>(std::time(nullptr)));
    uint32_t seed = state_;
    uint8_t word[4];
    StartGenerator(static_cast<uint32_t>(key_));
    PutLe32(word, seed);
    Scramble(word, sizeof word, classTable_);
    StartGenerator(seed);
    PutLe32(word, kCheckWord);
    Scramble(word, sizeof word, classTable_);
    const uint8_t flags[2] = {static_cast<uint8_t>((mode_ & kLineMode) != 0 ? 1 : 0),
                              static_cast<uint8_t>((mode_ & kPackRuns) != 0 ? 1 : 0)};
    Scramble(flags, sizeof flags, classTable_);
    FillPassTable((mode_ & kPrintable) != 0);
    headerDone_ = true;
}

// A scrambled byte that would collide with the current escape character or with a byte the table
// keeps out of the output is replaced by that escape character, and the byte is scrambled again
// with the next generator value.
void LineScrambler::ScrambleByte(uint8_t byte, const ByteTable& table) {
    if (table[byte] == kPass) {
        out_.push_back(byte);
        return;
    }
    for (;;) {
        uint8_t scrambled = byte ^ NextKeyByte();
        if (scrambled != CurrentEscape() && table[scrambled] == kScramble) {
            out_.push_back(scrambled);
            return;
        }
        out_.push_back(CurrentEscape());
        MoveEscapeCursor();
    }
}

void LineScrambler::Scramble(const uint8_t* bytes, size_t length, const ByteTable& table) {
    out_.reserve(out_.size() + length + length / 8 + 16);
    for (size_t i = 0; i < length; ++i) {
        ScrambleByte(bytes[i], table);
    }
}

void LineScrambler::Pack(const uint8_t* bytes, size_t length) {
    work_.clear();
    work_.reserve(length + length / 8 + 2);
    size_t position = 0;
    while (position < length) {
        uint8_t byte = bytes[position];
        size_t run = 1;
        if (length - position >= 4) {
            while (run < kLongestRun && position + run < length && bytes[position + run] == byte) {
                ++run;
            }
            run = AvoidLineEnds(run);
        }
        if (byte == kRunMarker) {
            work_.push_back(kRunMarker);
            work_.push_back(run == 1 ? 0 : static_cast<uint8_t>(run));
            if (run > 1) {
                work_.push_back(kRunMarker);
            }
            position += run;
        } else if (run > 3) {
            work_.push_back(kRunMarker);
            work_.push_back(static_cast<uint8_t>(run));
            work_.push_back(byte);
            position += run;
        } else {
            work_.push_back(byte);
            ++position;
        }
    }
}

const char* LineScrambler::Decode(const char* bytes, int32_t length) {
    out_.clear();
    const auto* input = reinterpret_cast<const uint8_t*>(bytes);
    size_t count = bytes == nullptr || length <= 0 ? 0 : static_cast<size_t>(length);
    if (!headerDone_) {
        size_t used = ReadHeader(input, count);
        if (!headerDone_) {
            headerInput_.insert(headerInput_.end(), input, input + count);
            return kEmptyResult;
        }
        if (!coded_) {
            out_.swap(headerInput_);
            out_.insert(out_.end(), input, input + count);
        }
        headerInput_ = {};
        input += used;
        count -= used;
        if (!coded_) {
            return out_.empty() ? kEmptyResult : reinterpret_cast<const char*>(out_.data());
        }
    }
    if (!coded_) {
        out_.assign(input, input + count);
    } else if ((streamMode_ & kPackRuns) != 0) {
        work_.clear();
        Unscramble(input, count, work_);
        Unpack();
    } else {
        Unscramble(input, count, out_);
    }
    return out_.empty() ? kEmptyResult : reinterpret_cast<const char*>(out_.data());
}

size_t LineScrambler::ReadHeader(const uint8_t* bytes, size_t length) {
    if (headerInput_.empty() && headerLength_ == 0) {
        StartGenerator(static_cast<uint32_t>(key_));
    }
    for (size_t i = 0; i < length; ++i) {
        if (headerInput_.size() + i >= kMaxHeaderInput) {
            headerDone_ = true;
            return i;
        }
        uint8_t keyByte = NextKeyByte();
        if (bytes[i] == CurrentEscape()) {
            MoveEscapeCursor();
            continue;
        }
        TakeHeaderByte(bytes[i] ^ keyByte);
        if (headerDone_) {
            return i + 1;
        }
    }
    return length;
}

// The seed word restarts the generator; the check word decides whether the stream is coded for
// this key; the flag bytes give the stream's mode.
void LineScrambler::TakeHeaderByte(uint8_t plain) {
    header_[headerLength_++] = plain;
    if (headerLength_ == 4) {
        StartGenerator(GetLe32(header_.data()));
    } else if (headerLength_ == 8 && GetLe32(header_.data() + 4) != kCheckWord) {
        headerDone_ = true;
    } else if (headerLength_ == kHeaderLength) {
        streamMode_ =
            ((header_[8] & 1) != 0 ? kLineMode : 0) | ((header_[9] & 1) != 0 ? kPackRuns : 0);
        FillPassTable(false);
        coded_ = true;
        headerDone_ = true;
    }
}

void LineScrambler::Unscramble(const uint8_t* bytes, size_t length, std::vector<uint8_t>& into) {
    into.reserve(into.size() + length);
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = bytes[i];
        if (passTable_[byte] == kPass) {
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
    out_.reserve(work_.size());
    size_t position = 0;
    while (position < work_.size()) {
        size_t left = work_.size() - position;
        uint8_t byte = work_[position];
        size_t run = 1;
        size_t step = 1;
        if (byte == kRunMarker && left >= 2) {
            if (work_[position + 1] == 0) {
                step = 2;
            } else if (left == 2) {
                break;  // a count without its byte at the very end gives nothing
            } else {
                run = work_[position + 1];
                byte = work_[position + 2];
                step = 3;
            }
        }
        if (out_.size() + run > kMaxResultLength) {
            break;
        }
        out_.insert(out_.end(), run, byte);
        position += step;
    }
}

#include "datastores/KeyHash.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "foundation/LittleEndian.h"
#include "platform/text/DecimalReading.h"

namespace {

constexpr int kWidthWithoutSlots = 24;
constexpr char kBlank = ' ';

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only digits, blanks, one point and one leading sign, with at least one digit or point.
bool IsNumericPart(std::string_view part) {
    bool seenPoint = false;
    bool seenSign = false;
    bool seenDigit = false;
    for (const char c : part) {
        if (IsDigit(c)) {
            seenDigit = true;
        } else if (c == '.') {
            if (seenPoint) {
                return false;
            }
            seenPoint = true;
        } else if (c == '+' || c == '-') {
            if (seenSign || seenDigit || seenPoint) {
                return false;
            }
            seenSign = true;
        } else if (c != kBlank) {
            return false;
        }
    }
    return seenDigit || seenPoint;
}

// The value the C library's atof gives for a numeric part, read without regard to the locale:
// leading blanks, a sign, then the longest run of digits with at most one point.
double NumericValue(std::string_view part) {
    // Longer texts are cut to their first 248 characters before they are read.
    constexpr size_t kLongestRead = 249;
    constexpr size_t kReadOfLonger = 248;
    if (part.size() > kLongestRead) {
        part = part.substr(0, kReadOfLonger);
    }
    return platform::ReadDecimal(part);
}

}  // namespace

void KeyHash::Start(uint32_t slots) {
    this->slots = slots;
    value = 0;
    partCount = 0;
    width = static_cast<int16_t>(slots == 0 ? kWidthWithoutSlots : std::bit_width(slots) - 1);
}

void KeyHash::Add(const char* bytes, int length) {
    if (bytes && length < 0) {
        length = static_cast<int>(std::strlen(bytes));
    }
    uint32_t part = 0;
    if (bytes && length > 0) {
        const std::string_view text(bytes, static_cast<size_t>(length));
        if (IsNumericPart(text)) {
            const uint64_t bits = std::bit_cast<uint64_t>(NumericValue(text));
            std::array<uint8_t, sizeof bits> image;
            PutLe64(image.data(), bits);
            part = PartValue(image.data(), static_cast<int>(image.size()));
        } else {
            part = PartValue(reinterpret_cast<const unsigned char*>(bytes), length);
        }
    }
    value ^= part << (partCount & 31);
    ++partCount;
}

uint32_t KeyHash::GetBucket() const {
    return slots == 0 ? 0 : value % slots;
}

// The first non-blank byte seeds a 16-bit generator; every later non-blank byte is mixed with
// the generator's next high byte and added at a shift that cycles through the width.
uint32_t KeyHash::PartValue(const unsigned char* bytes, int length) const {
    if (length == 1) {
        return bytes[0];
    }
    uint32_t partValue = 0;
    uint32_t generator = 0;
    int shift = 0;
    bool seeded = false;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        if (c == kBlank) {
            continue;
        }
        if (!seeded) {
            seeded = true;
            partValue = c;
            generator = i + 1 < length ? c | (uint32_t{bytes[i + 1]} << 8) : c;
            continue;
        }
        generator = (generator * 43133 + 13849) & 0xFFFF;
        partValue += uint32_t{static_cast<unsigned char>(c ^ ((generator >> 8) & 0xFF))} << shift;
        shift += 4;
        if (shift >= width) {
            shift = 0;
        }
    }
    return partValue;
}

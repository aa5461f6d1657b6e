/*
 * Implements a byte string with a counted length and a zero byte kept after the text. Changes of
 * length go through Resize, apart from short appends and moves, and it alone allocates the buffer.
 * A string may have no buffer at all while its length is 0, so code that reads the buffer directly
 * first checks the length or the pointer. Assigning, appending and prepending also accept bytes
 * that lie inside the string itself, which is why they test the source pointer before resizing.
 * Counted operations keep embedded zero bytes, while those working on zero-terminated text stop at
 * the first one.
 */
#include "foundation/TextString.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "foundation/HexDigits.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextStringChars.h"
#include "platform/text/DecimalText.h"

namespace {

constexpr int kCapacityStep = 48;

// The result is always greater than the length, leaving room for the zero byte: 47 gives 48, and
// 48 gives 96.
int CapacityFor(int length) {
    return (length / kCapacityStep) * kCapacityStep + kCapacityStep;
}

[[noreturn]] void ThrowTooLong() {
    throw std::length_error("text longer than the largest text a string can hold");
}

int CheckedLength(size_t length) {
    // The test comes before the cast, as a larger size_t would not survive the narrowing to int.
    if (length > static_cast<size_t>(TextString::kMaxLength)) {
        ThrowTooLong();
    }
    return static_cast<int>(length);
}

int ZeroTerminatedLength(const char* text) {
    return text ? CheckedLength(std::strlen(text)) : 0;
}

// Enough for any double in fixed notation with up to 118 decimals: sign, 309 integer digits,
// point and decimals.
constexpr int kMaxFixedChars = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 118;
using NumberBuffer = std::array<char, kMaxFixedChars + 8>;

}  // namespace

// ---- Storage and construction ----

TextString::TextString(const char* newText) {
    Assign(newText);
}

TextString::TextString(const TextString& other) {
    AssignBytes(other.Data(), other.length);
}

TextString::TextString(TextString&& other) noexcept
    : text(std::move(other.text)), length(other.length), capacity(other.capacity) {
    // The buffer has gone, so the capacity must be 0 too; otherwise Resize could take the missing
    // buffer for one that fits.
    other.length = 0;
    other.capacity = 0;
}

// Sets the length and picks the buffer for it. Bytes gained by growing are left unset for the
// caller to fill. A too large length or a failed allocation throws before any member has changed.
void TextString::Resize(int newLength, bool preserve) {
    newLength = std::max(newLength, 0);
    if (newLength > kMaxLength) {
        ThrowTooLong();
    }
    // There may be no buffer here, so the zero byte must not be written.
    if (length == 0 && newLength == 0) {
        return;
    }
    int needed = CapacityFor(newLength);
    // Only growth that preserves the text holds on to a larger buffer. A shorter length gets the
    // capacity computed for it, so cutting 200 bytes to 10 goes from a capacity of 240 down to 48.
    if (preserve && newLength >= length) {
        if (newLength < capacity) {
            needed = capacity;
        } else {
            // Growth by a part of what is held keeps a text built piece by piece linear.
            const int64_t grown = static_cast<int64_t>(capacity) + capacity / 2;
            // A full capacity of 96 grows to 144, which CapacityFor rounds to 192. The minimum is
            // taken in 64 bits, before the cast to int.
            needed = std::max(needed,
                              CapacityFor(static_cast<int>(std::min<int64_t>(grown, kMaxLength))));
        }
    }
    if (needed != capacity) {
        auto buffer = std::make_unique_for_overwrite<char[]>(needed);
        if (preserve && text) {
            std::memcpy(buffer.get(), text.get(), std::min(length, newLength));
        }
        text = std::move(buffer);
        capacity = needed;
    }
    length = newLength;
    text[newLength] = 0;
}

void TextString::SetLength(int newLength, bool keep) {
    const int oldLength = length;
    Resize(newLength, keep);
    // Kept text that grows is filled with blanks, which the alignment methods use for padding.
    // Without keep the new content is unset and the caller has to write it.
    if (keep && length > oldLength) {
        std::memset(Data() + oldLength, ' ', length - oldLength);
    }
}

void TextString::Clear() {
    SetLength(0, true);
}

int TextString::GrownLength(int64_t count) const {
    // Added in 64 bits, since two int lengths could overflow before the comparison.
    const int64_t grown = static_cast<int64_t>(length) + count;
    if (grown > kMaxLength) {
        ThrowTooLong();
    }
    return static_cast<int>(grown);
}

bool TextString::HoldsPointer(const void* p) const {
    const auto* byte = static_cast<const char*>(p);
    // std::less orders pointers into unrelated buffers reliably, which the plain operator does not
    // promise. The range spans the whole capacity, not just the text.
    const std::less<const char*> before;
    return text && !before(byte, text.get()) && before(byte, text.get() + capacity);
}

bool TextString::IsBlank() const {
    return std::all_of(Data(), Data() + length, [](char c) { return IsBlankOrTab(c); });
}

// The position is not checked when a buffer exists, so the caller keeps it within the text.
const char* TextString::GetPointerAt(int position) const {
    return text ? text.get() + position : kEmptyText;
}

char TextString::GetAt(int position) const {
    // Outside the text the result is 0, the same as for a stored zero byte.
    return (text && position >= 0 && position < length) ? text[position] : 0;
}

char TextString::GetLastChar() const {
    return length > 0 ? text[length - 1] : 0;
}

void TextString::SetAt(int position, char c) {
    if (text && position >= 0 && position < length) {
        text[position] = c;
    }
}

// ---- Assignment ----

void TextString::Assign(const char* newText) {
    if (!newText) {
        SetLength(0, false);
        return;
    }
    AssignBytes(newText, ZeroTerminatedLength(newText));
}

TextString& TextString::operator=(const char* newText) {
    Assign(newText);
    return *this;
}

void TextString::AssignBytes(const void* bytes, int count) {
    if (!bytes || count < 1) {
        SetLength(0, false);
        return;
    }
    if (HoldsPointer(bytes)) {
        // A part of this string's own text: move it to the front before the buffer changes.
        std::memmove(Data(), bytes, count);
        ResizeKeeping(count);
        return;
    }
    SetLength(count, false);
    std::memcpy(Data(), bytes, count);
}

void TextString::Copy(const TextString& other) {
    if (&other != this) {
        AssignBytes(other.Data(), other.length);
    }
}

TextString& TextString::operator=(const TextString& other) {
    Copy(other);
    return *this;
}

TextString& TextString::operator=(TextString&& other) noexcept {
    if (&other != this) {
        text = std::move(other.text);
        length = other.length;
        capacity = other.capacity;
        other.length = 0;
        other.capacity = 0;
    }
    return *this;
}

void TextString::AssignResult(std::string_view newText) {
    if (newText.empty()) {
        Clear();
        return;
    }
    AssignBytes(newText.data(), CheckedLength(newText.size()));
}

void TextString::MoveTo(TextString& target) {
    target.Copy(*this);
    Clear();
}

// Moves the first n bytes of source here and returns whether this string received anything. With n
// = 2, "a,b" is split into "a," here and "b" in source; an n past the end takes everything.
bool TextString::CutLeftFrom(int n, TextString& source) {
    if (n <= 0) {
        SetLength(0, false);
    } else if (n >= source.length) {
        Copy(source);
        source.Clear();
    } else {
        AssignBytes(source.Data(), n);
        source.DeleteLeft(n);
    }
    return IsNotEmpty();
}

void TextString::AssignWide(const char16_t* newText) {
    const size_t count = newText ? std::char_traits<char16_t>::length(newText) : 0;
    // A first pass only counts the bytes, so the buffer is sized exactly before the second pass
    // writes. Null has a count of 0 and is never read.
    const size_t size = Utf16ToUtf8(newText, count, nullptr);
    if (size == 0) {
        Clear();
        return;
    }
    SetLength(CheckedLength(size), false);
    Utf16ToUtf8(newText, count, Data());
}

TextString& TextString::operator=(const char16_t* newText) {
    AssignWide(newText);
    return *this;
}

// ---- Appending and inserting ----

void TextString::Append(const char* newText) {
    AppendBytes(newText, ZeroTerminatedLength(newText));
}

void TextString::Append(const TextString& other) {
    AppendBytes(other.Data(), other.length);
}

void TextString::AppendBytes(const void* bytes, int count) {
    if (!bytes || count <= 0) {
        return;
    }
    // Strictly less, to leave a place for the zero byte: with a capacity of 48 and a length of 40,
    // at most 7 bytes fit.
    if (count < capacity - length) {
        // The buffer stays, as Resize keeps it for any length below the capacity.
        std::memmove(Data() + length, bytes, count);
        length += count;
        text[length] = 0;
        return;
    }
    const int oldLength = length;
    if (HoldsPointer(bytes)) {
        // Bytes of this string keep their offset when the buffer is resized.
        const auto offset = static_cast<const char*>(bytes) - Data();
        ResizeKeeping(GrownLength(count));
        std::memmove(Data() + oldLength, Data() + offset, count);
        return;
    }
    ResizeKeeping(GrownLength(count));
    std::memcpy(Data() + oldLength, bytes, count);
}

void TextString::AppendChar(char c) {
    AppendBytes(&c, 1);
}

void TextString::AppendRepeated(char c, int count) {
    if (count <= 0) {
        return;
    }
    const int oldLength = length;
    ResizeKeeping(GrownLength(count));
    std::memset(Data() + oldLength, c, count);
}

void TextString::PrependBytes(const void* bytes, int count) {
    if (!bytes || count <= 0) {
        return;
    }
    const int oldLength = length;
    const bool own = HoldsPointer(bytes);
    // The offset is taken now because the resize may free the buffer that bytes points into.
    // Prepending the "bc" of "abc" has offset 1; after the shift by 2 it is found at 3, and the
    // result is "bcabc".
    const auto offset = own ? static_cast<const char*>(bytes) - Data() : 0;
    ResizeKeeping(GrownLength(count));
    std::memmove(Data() + count, Data(), oldLength);
    // Own bytes have moved right by count along with the rest of the text.
    const char* source = own ? Data() + offset + count : static_cast<const char*>(bytes);
    std::memmove(Data(), source, count);
}

void TextString::Prepend(const TextString& other) {
    PrependBytes(other.Data(), other.length);
}

void TextString::Prepend(const char* newText) {
    PrependBytes(newText, ZeroTerminatedLength(newText));
}

void TextString::PadLeft(int count) {
    if (count <= 0) {
        return;
    }
    const int oldLength = length;
    ResizeKeeping(GrownLength(count));
    std::memmove(Data() + count, Data(), oldLength);
    std::memset(Data(), ' ', count);
}

namespace {

template <typename Integer>
void AppendDecimal(TextString& text, Integer value) {
    // The longest 64-bit numbers take 20 characters, sign included, so to_chars cannot run out of
    // room and its error code is not looked at.
    std::array<char, 24> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text.AppendBytes(digits.data(), static_cast<int>(result.ptr - digits.data()));
}

}  // namespace

void TextString::AppendNumber(int32_t value) {
    AppendDecimal(*this, value);
}

void TextString::AppendUnsigned(uint32_t value) {
    AppendDecimal(*this, value);
}

void TextString::AppendInt64(int64_t value) {
    AppendDecimal(*this, value);
}

void TextString::AppendUInt64(uint64_t value) {
    AppendDecimal(*this, value);
}

namespace {

struct Picture {
    bool plus = false;
    bool zeroFill = false;
    int width = 0;
    int decimals = 0;
};

// Derives width and decimals by counting picture characters; others are ignored. "+990.00" gives a
// sign, zero fill, width 7 and 2 decimals. A single '0' on either side of the point turns zero
// fill on.
Picture ScanPicture(const char* picture) {
    constexpr int kMaxWidth = 118;
    Picture result;
    bool afterPoint = false;
    for (const char* p = picture ? picture : ""; *p; ++p) {
        switch (*p) {
            case '+':
                result.plus = true;
                ++result.width;
                break;
            case '.':
                afterPoint = true;
                ++result.width;
                break;
            case '0':
            case '9':
                result.zeroFill = result.zeroFill || *p == '0';
                ++result.width;
                result.decimals += afterPoint ? 1 : 0;
                break;
            default:
                break;
        }
    }
    // A null or empty picture ends up with width 1 and no decimals. The upper bound also limits
    // the decimals to 117, which the number buffer is sized to hold.
    result.width = std::clamp(result.width, 1, kMaxWidth);
    result.decimals = std::min(result.decimals, result.width - 1);
    return result;
}

}  // namespace

void TextString::AppendFormatted(double value, const char* picture) {
    // The "%[+][0]<width>.<decimals>f" form, built without the locale's decimal point.
    const Picture form = ScanPicture(picture);
    NumberBuffer buffer;
    const auto converted = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, form.decimals);
    std::string_view number(buffer.data(), converted.ptr - buffer.data());
    std::string_view sign;
    if (!number.empty() && number.front() == '-') {
        sign = "-";
        number.remove_prefix(1);
    } else if (form.plus) {
        sign = "+";
    }
    const int padding = std::max(0, form.width - static_cast<int>(sign.size() + number.size()));
    // Infinity and NaN are padded with blanks even if the picture asks for zeros.
    const bool zeroFill = form.zeroFill && std::isfinite(value);
    if (!zeroFill) {
        // Blanks go before the sign and zeros after it: 42 becomes "  +42" with "+9999" and
        // "+0042" with "+0000". A number wider than the picture is written in full.
        AppendRepeated(' ', padding);
    }
    AppendBytes(sign.data(), static_cast<int>(sign.size()));
    if (zeroFill) {
        AppendRepeated('0', padding);
    }
    AppendBytes(number.data(), static_cast<int>(number.size()));
}

// ---- AssignDouble ----

void TextString::AssignDouble(double value, int decimals, bool forcePoint, bool keepLeadingZero) {
    const platform::DecimalText number(value);
    const std::string_view text = number.View();
    if (!std::isfinite(value)) {
        AssignBytes(text.data(), static_cast<int>(text.size()));
        return;
    }
    // The options shape the mantissa; the exponent of an exponent form follows it unchanged.
    constexpr size_t kMaxDecimals = 30;
    std::array<char, platform::DecimalText::kRoom + kMaxDecimals + 2> shaped;
    size_t length = 0;
    const auto append = [&shaped, &length](std::string_view part) {
        std::copy(part.begin(), part.end(), shaped.begin() + length);
        length += part.size();
    };
    // Without an 'e' this is the text's size, so the exponent part appended later is empty.
    const size_t exponent = std::min(text.find('e'), text.size());
    std::string_view mantissa = text.substr(0, exponent);
    // The sign is set aside first so that "-0.5" also passes the test for a leading "0." and can
    // become "-.5".
    const size_t sign = mantissa.starts_with('-') ? 1 : 0;
    append(mantissa.substr(0, sign));
    mantissa.remove_prefix(sign);
    if (!keepLeadingZero && mantissa.starts_with("0.")) {
        mantissa.remove_prefix(1);
    }
    if (decimals < 0) {
        append(mantissa);
    } else {
        // Exactly that many decimals: further digits dropped, missing ones zeros.
        const size_t point = std::min(mantissa.find('.'), mantissa.size());
        // Without a point, point + 1 would lie past the end and substr would throw, hence the
        // minimum.
        const std::string_view fraction = mantissa.substr(std::min(point + 1, mantissa.size()));
        // The shaped array has room for no more than kMaxDecimals decimals, so larger requests are
        // held to that.
        const size_t wanted = std::min(static_cast<size_t>(decimals), kMaxDecimals);
        const size_t kept = std::min(wanted, fraction.size());
        append(mantissa.substr(0, point));
        // Written even when no decimals are wanted; the check at the end drops a trailing point
        // unless forcePoint is set. With 0 decimals "12.7" passes through "12." to "12".
        append(".");
        append(fraction.substr(0, kept));
        std::fill_n(shaped.begin() + length, wanted - kept, '0');
        length += wanted - kept;
    }
    append(text.substr(exponent));
    const bool hasPoint =
        std::find(shaped.begin(), shaped.begin() + length, '.') != shaped.begin() + length;
    if (!forcePoint && length > 0 && shaped[length - 1] == '.') {
        --length;
    } else if (forcePoint && !hasPoint) {
        append(".");
    }
    AssignBytes(shaped.data(), static_cast<int>(length));
}

// ---- Comparison and search ----

bool TextString::IsEqual(const char* newText, bool caseSensitive) const {
    const bool otherEmpty = !newText || !*newText;
    if (IsEmpty()) {
        return otherEmpty;
    }
    if (otherEmpty) {
        return false;
    }
    const char* mine = GetText();
    if (caseSensitive) {
        return std::strcmp(mine, newText) == 0;
    }
    for (; *mine && *newText; ++mine, ++newText) {
        if (ToUpperAscii(*mine) != ToUpperAscii(*newText)) {
            return false;
        }
    }
    // The loop stops when either text ends, so they are equal only if both have reached their zero
    // byte.
    return *mine == *newText;
}

int TextString::Find(char c) const {
    const void* hit = length > 0 ? std::memchr(Data(), c, length) : nullptr;
    return hit ? static_cast<int>(static_cast<const char*>(hit) - Data()) : -1;
}

int TextString::ReverseFind(char c) const {
    for (int i = length - 1; i >= 0; --i) {
        if (text[i] == c) {
            return i;
        }
    }
    return -1;
}

// Searches backwards from just before limit: in "a,b,c" a limit of 3 finds the comma at 1. A limit
// at or past the end returns the length without searching, and a string without a buffer returns
// 0, so neither result means a hit.
int TextString::ReverseFindChar(int limit, char c) const {
    if (!text) {
        return 0;
    }
    if (limit >= length) {
        return length;
    }
    for (int i = limit - 1; i >= 0; --i) {
        if (text[i] == c) {
            return i;
        }
    }
    return -1;
}

int TextString::Find(const char* newText, int start, bool caseSensitive) const {
    const int needle = ZeroTerminatedLength(newText);
    start = std::max(start, 0);
    if (needle == 0) {
        return -1;
    }
    for (int i = start; i + needle <= length; ++i) {
        if (BytesEqual(Data() + i, newText, needle, caseSensitive)) {
            // The result counts from start, not from the beginning of the text: looking for "c" in
            // "abcabc" from 3 gives 2. Callers add start to get the index.
            return i - start;
        }
    }
    return -1;
}

bool TextString::ContainsChar(char c) const {
    return Find(c) >= 0;
}

bool TextString::ConsistsOf(const char* set) const {
    if (IsEmpty() || !set) {
        return false;
    }
    for (const char* p = GetText(); *p; ++p) {
        if (!std::strchr(set, *p)) {
            return false;
        }
    }
    return true;
}

int TextString::CountOccurrences(const char* newText, bool caseSensitive) const {
    const int needle = ZeroTerminatedLength(newText);
    if (needle == 0 || IsEmpty()) {
        return 0;
    }
    int count = 0;
    if (caseSensitive) {
        const std::string_view wanted(newText, static_cast<size_t>(needle));
        // The search resumes after the whole match, so matches do not overlap: "aa" occurs twice
        // in "aaaa". The loop for the other case sensitivity keeps the same rule.
        for (size_t i = GetView().find(wanted); i != std::string_view::npos;
             i = GetView().find(wanted, i + wanted.size())) {
            ++count;
        }
        return count;
    }
    for (int i = 0; i + needle <= length;) {
        if (BytesEqual(Data() + i, newText, needle, false)) {
            ++count;
            i += needle;
        } else {
            ++i;
        }
    }
    return count;
}

int TextString::CountLeading(const char* newText) const {
    const int unit = ZeroTerminatedLength(newText);
    if (unit == 0 || IsEmpty()) {
        return 0;
    }
    int count = 0;
    // Checking that one more unit fits comes first, so memcmp stays inside the text. "ababx"
    // starts with "ab" 2 times.
    while ((count + 1) * static_cast<int64_t>(unit) <= length &&
           std::memcmp(Data() + count * unit, newText, unit) == 0) {
        ++count;
    }
    return count;
}

int TextString::CommonPrefixLength(const char* newText) const {
    if (IsEmpty() || !newText) {
        return 0;
    }
    int count = 0;
    while (count < length && newText[count] && newText[count] == text[count]) {
        ++count;
    }
    return count;
}

// ---- Deleting and shortening ----

void TextString::Delete(int position, int count) {
    if (position < 0) {
        // The part of the range before the text is taken off the count: position -2 with count 5
        // deletes the first 3 bytes.
        count += position;
        position = 0;
    }
    if (!text || position >= length || count <= 0) {
        return;
    }
    count = std::min(count, length - position);
    std::memmove(Data() + position, Data() + position + count, length - position - count);
    ResizeKeeping(length - count);
}

void TextString::DeleteRight(int count) {
    // A negative count would grow the text; deleting nothing is what the caller meant.
    if (count > 0) {
        SetLength(length - std::min(count, length), true);
    }
}

void TextString::RemoveChar(char c) {
    // std::remove only shifts the kept bytes to the front; the resize then sets the new length and
    // the zero byte.
    char* end = std::remove(Data(), Data() + length, c);
    ResizeKeeping(static_cast<int>(end - Data()));
}

void TextString::RemoveChars(const char* set) {
    if (!set || !*set) {
        return;
    }
    const size_t setLength = std::strlen(set);
    char* end = std::remove_if(Data(), Data() + length,
                               [&](char c) { return std::memchr(set, c, setLength) != nullptr; });
    ResizeKeeping(static_cast<int>(end - Data()));
}

// Returns the first run of digits and deletes everything up to its end: "ab12cd" gives 12 and
// leaves "cd". A minus sign is skipped like any other character. Without a digit the string is
// emptied and 0 returned.
int TextString::TakeNumber() {
    const char* begin = Data();
    const char* end = Data() + length;
    const char* first = std::find_if(begin, end, IsDigit);
    if (first == end) {
        SetLength(0, false);
        return 0;
    }
    const char* last = std::find_if_not(first, end, IsDigit);
    int64_t value = 0;
    // Stopping once the value passes INT32_MAX keeps the 64-bit sum from overflowing on long runs.
    // The result is capped, yet the whole run is still deleted.
    for (const char* p = first; p < last && value <= INT32_MAX; ++p) {
        value = value * 10 + (*p - '0');
    }
    Delete(0, static_cast<int>(last - begin));
    return static_cast<int>(std::min<int64_t>(value, INT32_MAX));
}

// The result has exactly count bytes, with blanks standing in for those past the end: offset 1 and
// count 4 of "abc" give "bc" and two blanks. A negative offset shortens the count, so -1 and 3
// give "ab".
void TextString::GetMid(int offset, int count, TextString& out) const {
    if (&out == this) {
        // Resizing out would destroy the source when both are the same string, so a copy is read
        // instead.
        const TextString copy(*this);
        copy.GetMid(offset, count, out);
        return;
    }
    if (offset < 0) {
        count += offset;
        offset = 0;
    }
    if (count < 1) {
        out.SetLength(0, false);
        return;
    }
    const int available = std::clamp(length - offset, 0, count);
    out.SetLength(count, false);
    if (available > 0) {
        std::memcpy(out.Data(), Data() + offset, available);
    }
    std::memset(out.Data() + available, ' ', count - available);
}

void TextString::GetFrom(int offset, TextString& out) const {
    offset = std::max(offset, 0);
    if (offset >= length) {
        out.SetLength(0, false);
        return;
    }
    // Unlike GetMid this never pads. It also works with out being this string, as AssignBytes
    // handles bytes of its own text.
    out.AssignBytes(Data() + offset, length - offset);
}

// ---- Trimming, alignment and case ----

void TextString::TrimLeft() {
    const char* begin = Data();
    const char* first = std::find_if_not(begin, begin + length, IsBlankOrTab);
    Delete(0, static_cast<int>(first - begin));
}

void TextString::TrimRight() {
    int end = length;
    while (end > 0 && IsBlankOrTab(text[end - 1])) {
        --end;
    }
    if (end < length) {
        SetLength(end, true);
    }
}

void TextString::Trim() {
    // Cutting the right end first leaves TrimLeft fewer bytes to move.
    TrimRight();
    TrimLeft();
}

void TextString::AlignLeft(int width) {
    if (width < 0) {
        // Taken before trimming, so a negative width keeps the old length: two blanks and "ab"
        // become "ab" and two blanks.
        width = length;
    }
    TrimLeft();
    SetLength(width, true);
}

namespace {

// Places the trimmed text shift blanks to the right inside width, cut or blank-padded. A
// negative width is the text's length; a width of 0 empties the text.
void PlaceInWidth(TextString& text, int width, bool center) {
    if (width < 0) {
        width = text.GetLength();
    }
    if (width == 0) {
        text.SetLength(0, false);
        return;
    }
    // Follows the width calculation for the same reason as in AlignLeft.
    text.Trim();
    const int length = text.GetLength();
    // For "ab" in a width of 5 the shift is 3 to the right edge, or 1 when centred, where the odd
    // blank ends up on the right. Text that is too long has no shift and loses its right end.
    const int shift = length < width ? (center ? (width - length) / 2 : width - length) : 0;
    text.SetLength(std::min(length, width), true);
    text.PadLeft(shift);
    text.SetLength(width, true);
}

}  // namespace

void TextString::AlignRight(int width) {
    PlaceInWidth(*this, width, false);
}

void TextString::Center(int width) {
    PlaceInWidth(*this, width, true);
}

void TextString::Reverse() {
    std::reverse(Data(), Data() + length);
}

// Changes case first and then maps characters pairwise from one set to the other. The map sees the
// converted character, so for MakeUpper an "a" in from never matches, while an "A" does.
void TextString::ConvertCase(bool upper, bool keepCase, const char* from, const char* to) {
    if (IsEmpty()) {
        return;
    }
    // Without a usable pair of sets only the case change remains, and with keepCase nothing
    // happens.
    if (!(from && *from && to)) {
        if (!keepCase) {
            for (int i = 0; i < length; ++i) {
                text[i] = upper ? ToUpperAscii(text[i]) : ToLowerAscii(text[i]);
            }
        }
        return;
    }
    std::array<char, 256> map{};
    // Stops at the shorter set; surplus characters are left unmapped. If a character appears twice
    // in from, its last partner wins. A 0 in the map means no replacement.
    for (size_t i = 0; from[i] && to[i]; ++i) {
        map[static_cast<unsigned char>(from[i])] = to[i];
    }
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (!keepCase) {
            c = upper ? ToUpperAscii(c) : ToLowerAscii(c);
        }
        if (map[static_cast<unsigned char>(c)] != 0) {
            c = map[static_cast<unsigned char>(c)];
        }
        text[i] = c;
    }
}

void TextString::MakeUpper(const char* from, const char* to) {
    ConvertCase(true, false, from, to);
}

void TextString::MakeLower(const char* from, const char* to) {
    ConvertCase(false, false, from, to);
}

void TextString::Translate(const char* from, const char* to) {
    ConvertCase(false, true, from, to);
}

void TextString::ReplaceControlChars(char replacement) {
    std::replace_if(
        Data(), Data() + length, [](char c) { return c == '\n' || c == '\r' || c == '\t'; },
        replacement);
}

void TextString::ReplaceNonPrintable(char replacement) {
    std::replace_if(
        Data(), Data() + length,
        [](char c) {
            // Compared as unsigned, since a signed char of 0x80 or more would be negative and
            // count as a control character. The bytes of longer UTF-8 characters therefore stay.
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        },
        replacement);
}

// ---- Numbers and hexadecimal ----

bool TextString::IsNumeric(bool allowBlanks, bool allowSign, bool allowDecimals,
                           bool allowExponent) const {
    if (IsEmpty()) {
        return false;
    }
    const char* p = Data();
    const char* end = Data() + length;
    // The helpers all advance the same p, so the order of the calls below is the accepted order of
    // the parts.
    auto skipBlanks = [&] {
        while (allowBlanks && p < end && *p == ' ') {
            ++p;
        }
    };
    auto countDigits = [&] {
        const char* first = p;
        while (p < end && IsDigit(*p)) {
            ++p;
        }
        return p - first;
    };
    auto skipSign = [&] {
        if (p < end && (*p == '-' || *p == '+')) {
            ++p;
        }
    };
    skipBlanks();
    if (allowSign) {
        skipSign();
        skipBlanks();
    }
    auto digits = countDigits();
    if (allowDecimals && p < end && *p == '.') {
        ++p;
        digits += countDigits();
    }
    skipBlanks();
    if (allowExponent && p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        skipBlanks();
        skipSign();
        skipBlanks();
        digits += countDigits();
        skipBlanks();
    }
    // Anything left over makes the text non-numeric, as in "12a", and so does the lack of any
    // digit, as in "." or "+".
    return p == end && digits > 0;
}

int32_t TextString::ParseHex() const {
    uint32_t value = 0;
    for (const char* p = GetText(); *p; ++p) {
        if (IsHexDigit(*p)) {
            // Other characters are passed over, so "0x1F" gives 31. Beyond eight digits the
            // unsigned value wraps and only the last eight count; "FFFFFFFF" returns -1.
            value = value * 16 + HexDigitValue(*p);
        }
    }
    return static_cast<int32_t>(value);
}

void TextString::HexEncode() {
    if (IsEmpty()) {
        return;
    }
    // Computed before the move, which sets the length to 0, and a result that would be too long
    // throws while the text is still intact.
    const int encodedLength = GrownLength(length);
    const TextString bytes(std::move(*this));
    SetLength(encodedLength, false);
    for (int i = 0; i < bytes.length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes.text[i]);
        text[2 * i] = UpperHexDigit(byte >> 4);
        text[2 * i + 1] = UpperHexDigit(byte);
    }
}

void TextString::HexDecode() {
    const int pairs = length / 2;
    // Decoding in place works because position i is never ahead of the pair being read at 2i. An
    // odd last digit is dropped, so "41424" gives "AB".
    for (int i = 0; i < pairs; ++i) {
        text[i] =
            static_cast<char>(16 * HexDigitValue(text[2 * i]) + HexDigitValue(text[2 * i + 1]));
    }
    SetLength(pairs, true);
}

int HexDigitValue(unsigned char c) {
    // A negative result of ParseHexDigit is raised to 0, so the sums in HexDecode and ParseHex
    // never subtract.
    return std::max(ParseHexDigit(static_cast<char>(c)), 0);
}

// ---- Conversions ----

std::u16string TextString::ToBstr() const {
    const char* newText = GetText();
    // The length comes from strlen, so the conversion ends at the first zero byte even when the
    // string holds more.
    return Utf8ToUtf16(std::string_view(newText, std::strlen(newText)));
}

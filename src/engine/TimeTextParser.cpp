/*
 * Walks a format and an input text side by side and fills in the date and time fields that the
 * format names. Each turn of the loop in Parse picks the token at the pattern's position, lets the
 * cursor consume the matching input, then moves the pattern on by the token's length. Tokens that
 * share a letter are tried longest first, since YY would otherwise claim the start of YYYY. Values
 * are not checked against the calendar, so a month of 13 is returned as read.
 */
#include "engine/TimeTextParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "engine/CalendarTime.h"

namespace {

// Two-digit years below this one are 20xx.
constexpr int32_t kYearPivot = 51;

// isdigit is undefined for negative values other than EOF, which a plain char can hold, hence the
// cast.
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// 50 gives 2050 and 51 gives 1951.
int32_t CenturyYear(int32_t year) {
    return year + (year < kYearPivot ? 2000 : 1900);
}

// Walks the input; positions are bounded by its length.
class InputCursor {
public:
    // Keeps a pointer into the input's own text, so the input must outlive the cursor.
    explicit InputCursor(const TextString& input)
        : text(input.GetText()), length(input.GetLength()) {}

    bool AtEnd() const { return position >= length; }
    // Valid only while AtEnd is false.
    char Current() const { return text[position]; }
    const char* Rest() const { return text + position; }
    void Advance(int count) { position = std::min(length, position + count); }
    void SkipNonDigits() {
        while (!AtEnd() && !IsDigit(Current())) {
            ++position;
        }
    }
    // The digits among the next count characters (fewer at the end).
    int32_t ReadFixed(int count) {
        // Other characters use up the count but add nothing: with count 2, "7/" gives 7 and both
        // are consumed. The 64-bit value leaves room for the multiplication before the cap at
        // INT_MAX.
        int64_t value = 0;
        for (const int end = std::min(length, position + count); position < end; ++position) {
            if (IsDigit(Current())) {
                value = std::min<int64_t>(value * 10 + (Current() - '0'), INT_MAX);
            }
        }
        return static_cast<int32_t>(value);
    }
    // As many digits as follow; 0 when none does.
    int32_t ReadRun() {
        int64_t value = 0;
        for (; !AtEnd() && IsDigit(Current()); ++position) {
            value = std::min<int64_t>(value * 10 + (Current() - '0'), INT_MAX);
        }
        return static_cast<int32_t>(value);
    }

private:
    const char* text;
    int length;
    int position = 0;
};

}  // namespace

TimeTextParser::Parts TimeTextParser::Parse(const TextString& input, const TextString& format,
                                            const CalendarTime& calendar) {
    Parts parts;
    InputCursor cursor(input);
    const char* pattern = format.GetText();
    const char* const patternEnd = pattern + format.GetLength();
    // Compares the remaining length first, so a token is never matched past the end of the format.
    const auto startsWith = [&](const char* token) {
        const auto length = static_cast<ptrdiff_t>(std::strlen(token));
        return patternEnd - pattern >= length && std::memcmp(pattern, token, length) == 0;
    };
    // Format "YYYY-MM-DD" on "2024-5-17": YYYY reads 2024, '-' matches, MM consumes "5-" and gives
    // 5, then '-' meets '1' and parsing ends with day still 1.
    while (pattern < patternEnd && !cursor.AtEnd()) {
        int consumed = 1;
        if (*pattern == '*') {
            cursor.SkipNonDigits();
        } else if (*pattern == '?') {
            cursor.Advance(1);
        } else if (startsWith("YYYY")) {
            parts.year = cursor.ReadFixed(consumed = 4);
        } else if (startsWith("YY")) {
            parts.year = CenturyYear(cursor.ReadFixed(consumed = 2));
        } else if (*pattern == 'Y') {
            parts.year = cursor.ReadRun();
            // 99 becomes 1999 and 100 stays 100; without digits the run is 0, which becomes 2000.
            parts.year = parts.year <= 99 ? CenturyYear(parts.year) : parts.year;
        } else if (startsWith("MON")) {
            int32_t length = 0;
            // The call also reports how much input the name takes up, which can differ from the
            // three characters of the token.
            const int32_t month = calendar.MatchMonthName(cursor.Rest(), length);
            if (month == 0) {
                break;
            }
            parts.month = month;
            cursor.Advance(length);
            consumed = 3;
        } else if (startsWith("MM")) {
            parts.month = cursor.ReadFixed(consumed = 2);
        } else if (*pattern == 'M') {
            parts.month = cursor.ReadRun();
        } else if (startsWith("JD")) {
            // JD takes all digits that follow, DDD exactly three characters; both set the flag
            // that tells the caller to use dayOfYear.
            parts.dayOfYear = cursor.ReadRun();
            parts.hasDayOfYear = true;
            consumed = 2;
        } else if (startsWith("DDD")) {
            parts.dayOfYear = cursor.ReadFixed(consumed = 3);
            parts.hasDayOfYear = true;
        } else if (startsWith("DD")) {
            parts.day = cursor.ReadFixed(consumed = 2);
        } else if (*pattern == 'D') {
            parts.day = cursor.ReadRun();
        } else if (startsWith("hh")) {
            parts.hour = cursor.ReadFixed(consumed = 2);
        } else if (*pattern == 'h') {
            parts.hour = cursor.ReadRun();
        } else if (startsWith("mm")) {
            parts.minute = cursor.ReadFixed(consumed = 2);
        } else if (*pattern == 'm') {
            parts.minute = cursor.ReadRun();
        } else if (startsWith("ss")) {
            parts.second = cursor.ReadFixed(consumed = 2);
        } else if (*pattern == 's') {
            parts.second = cursor.ReadRun();
        } else if (*pattern == cursor.Current()) {
            cursor.Advance(1);
        } else {
            break;
        }
        pattern += consumed;
    }
    return parts;
}

/*
 * Turns one line of an FTP directory listing into an entry, or reports that the line is none.
 * Parse drops the line ending and picks the form by the first character: a digit means the DOS
 * form, anything else the Unix form. Both forms cut the line with Split, check its fields with
 * small readers and build the time as local wall-clock time. The entry is written only once those
 * checks pass, with the name last, so its contents count only when the result is true. Nothing is
 * kept from one line to the next.
 */
#include "network/ftp/FtpListParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <ctime>
#include <limits>

namespace {

constexpr size_t kPermissionLength = 10;
constexpr size_t kUnixFieldsBeforeName = 8;
constexpr size_t kDosFieldsBeforeName = 3;
// Sizes the array in Fields, so a form that needs more leading fields must be counted here: Split
// does not check its wanted count against it.
constexpr size_t kMaxFields = std::max(kUnixFieldsBeforeName, kDosFieldsBeforeName);
constexpr int kSecondsPerDay = 86400;
constexpr int kTwoDigitYearPivot = 70;
constexpr std::string_view kLinkArrow = " -> ";
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The line's first fields, split at runs of blanks, and what follows the last of them (its
// blanks kept: names may hold blanks).
struct Fields {
    // Views into the line given to Split, valid only as long as its text; those from count on stay
    // empty.
    std::array<std::string_view, kMaxFields> field;
    size_t count = 0;
    std::string_view rest;
};

Fields Split(std::string_view line, size_t wanted) {
    Fields fields;
    size_t at = 0;
    while (fields.count < wanted) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        const size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) {
            ++at;
        }
        if (start == at) {
            break;
        }
        fields.field[fields.count++] = line.substr(start, at - start);
    }
    // Skips exactly one blank after the last field, so further blanks stay at the front of the
    // rest. A line that ends early leaves the rest empty.
    if (at < line.size()) {
        fields.rest = line.substr(at + 1);
    }
    return fields;
}

// A whole number of decimal digits only; false for anything else or beyond 64 bits.
bool ReadNumber(std::string_view text, uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        const auto digit = static_cast<uint64_t>(c - '0');
        // The limit is tested before multiplying, so the value never wraps: after
        // 1844674407370955161 a last digit 5 still fits, a 6 is refused.
        if (!IsDigit(c) || value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

// "hh:mm" with the hour and minute in range.
bool ReadClock(std::string_view text, int& hour, int& minute) {
    uint64_t h = 0;
    uint64_t m = 0;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || !ReadNumber(text.substr(0, colon), h) ||
        !ReadNumber(text.substr(colon + 1), m) || h > 23 || m > 59) {
        return false;
    }
    hour = static_cast<int>(h);
    minute = static_cast<int>(m);
    return true;
}

int MonthIndex(std::string_view text) {
    for (size_t index = 0; index < kMonths.size(); ++index) {
        // The length test comes first and keeps the indexing in bounds, also for an empty field.
        // Setting bit 0x20 lowers ASCII letters, so "JAN" and "jan" both match.
        if (text.size() == 3 && (text[0] | 0x20) == (kMonths[index][0] | 0x20) &&
            (text[1] | 0x20) == kMonths[index][1] && (text[2] | 0x20) == kMonths[index][2]) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// The calendar fields as local wall-clock time; -1 when they cannot be represented.
int64_t LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    // A negative flag lets mktime work out whether daylight saving time applies on that date.
    // mktime also carries surplus days over: 30 February 2023 becomes 2 March.
    fields.tm_isdst = -1;
    const std::time_t converted = std::mktime(&fields);
    return converted == static_cast<std::time_t>(-1) ? -1 : static_cast<int64_t>(converted);
}

int YearOf(int64_t time) {
    const auto seconds = static_cast<std::time_t>(time);
    std::tm fields{};
    return localtime_r(&seconds, &fields) != nullptr ? fields.tm_year + 1900 : 1970;
}

bool SetName(std::string_view name, FtpDirEntry& entry) {
    if (name.empty()) {
        return false;
    }
    entry.name.AssignBytes(name.data(), static_cast<int>(name.size()));
    return true;
}

bool ParseUnix(std::string_view line, int64_t now, FtpDirEntry& entry) {
    const Fields fields = Split(line, kUnixFieldsBeforeName);
    const std::string_view mode = fields.field[0];
    // The mode may be longer than ten characters, as with a trailing "+". A heading such as "total
    // 12" fails here for want of fields.
    if (fields.count < kUnixFieldsBeforeName || mode.size() < kPermissionLength ||
        std::string_view("-dlbcps").find(mode[0]) == std::string_view::npos) {
        return false;
    }
    // Servers that leave out the group give one field less: the month comes after the size.
    size_t month = 5;
    if (MonthIndex(fields.field[month]) < 0) {
        month = 4;
    }
    uint64_t size = 0;
    uint64_t day = 0;
    const int monthIndex = MonthIndex(fields.field[month]);
    if (monthIndex < 0 || !ReadNumber(fields.field[month - 1], size) ||
        !ReadNumber(fields.field[month + 1], day) || day < 1 || day > 31) {
        return false;
    }
    std::string_view name = fields.rest;
    // Without a group the eighth field is already the first word of the name. The name therefore
    // starts at that field's offset in the line, which keeps the blanks inside it.
    if (month == 4) {
        name = line.substr(static_cast<size_t>(fields.field[7].data() - line.data()));
    }
    const std::string_view yearOrClock = fields.field[month + 2];
    int hour = 0;
    int minute = 0;
    uint64_t year = 0;
    int64_t written = -1;
    if (ReadClock(yearOrClock, hour, minute)) {
        const int thisYear = YearOf(now);
        written = LocalTime(thisYear, monthIndex, static_cast<int>(day), hour, minute);
        // A clock time comes without a year, so this year is tried first and the year before if
        // that lies more than a day ahead. With now at 10 January 2024, "Dec 28 14:05" becomes 28
        // December 2023. The day of slack lets a server clock run somewhat ahead.
        if (written > now + kSecondsPerDay) {
            written = LocalTime(thisYear - 1, monthIndex, static_cast<int>(day), hour, minute);
        }
    } else if (ReadNumber(yearOrClock, year) && year >= 1900 && year <= 9999) {
        written = LocalTime(static_cast<int>(year), monthIndex, static_cast<int>(day), 0, 0);
    } else {
        return false;
    }
    // Only a link's name is cut, at the first arrow: "current -> releases/5" gives "current".
    // Without an arrow the whole name stays.
    if (mode[0] == 'l') {
        name = name.substr(0, name.find(kLinkArrow));
    }
    entry.size = static_cast<double>(size);
    entry.created = written;
    entry.written = written;
    entry.kind = mode[0] == 'd' ? FtpDirEntry::kDirectory : FtpDirEntry::kFile;
    entry.link = mode[0] == 'l' ? FtpDirEntry::Link::Yes : FtpDirEntry::Link::No;
    return SetName(name, entry);
}

// "MM-DD-YY" or "MM-DD-YYYY"; two-digit years below 70 count from 2000.
bool ReadDosDate(std::string_view text, int& year, int& month, int& day) {
    uint64_t m = 0;
    uint64_t d = 0;
    uint64_t y = 0;
    // The length test must stay first, since it guards the two index reads.
    if (text.size() < 8 || text[2] != '-' || text[5] != '-' || !ReadNumber(text.substr(0, 2), m) ||
        !ReadNumber(text.substr(3, 2), d) || !ReadNumber(text.substr(6), y) || m < 1 || m > 12 ||
        d < 1 || d > 31 || (text.size() != 8 && text.size() != 10)) {
        return false;
    }
    if (text.size() == 8) {
        y += y < kTwoDigitYearPivot ? 2000 : 1900;
    }
    year = static_cast<int>(y);
    // Months count from 0, as LocalTime expects.
    month = static_cast<int>(m) - 1;
    day = static_cast<int>(d);
    return true;
}

// "hh:mmAM" or "hh:mmPM" (12-hour), or "hh:mm".
bool ReadDosClock(std::string_view text, int& hour, int& minute) {
    const bool morning = text.size() > 2 && (text.substr(text.size() - 2) == "AM" ||
                                             text.substr(text.size() - 2) == "am");
    const bool afternoon = text.size() > 2 && (text.substr(text.size() - 2) == "PM" ||
                                               text.substr(text.size() - 2) == "pm");
    if (!morning && !afternoon) {
        return ReadClock(text, hour, minute);
    }
    if (!ReadClock(text.substr(0, text.size() - 2), hour, minute) || hour < 1 || hour > 12) {
        return false;
    }
    // The remainder turns 12 into 0 before the afternoon's 12 is added: 12AM gives 0, 12PM gives
    // 12, 01PM gives 13.
    hour = hour % 12 + (afternoon ? 12 : 0);
    return true;
}

bool ParseDos(std::string_view line, FtpDirEntry& entry) {
    const Fields fields = Split(line, kDosFieldsBeforeName);
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    if (fields.count < kDosFieldsBeforeName || !ReadDosDate(fields.field[0], year, month, day) ||
        !ReadDosClock(fields.field[1], hour, minute)) {
        return false;
    }
    uint64_t size = 0;
    const bool directory = fields.field[2] == "<DIR>";
    // The third field is either the directory mark or a plain size; any other text there rejects
    // the line.
    if (!directory && !ReadNumber(fields.field[2], size)) {
        return false;
    }
    std::string_view name = fields.rest;
    // Split removed one blank only; the others are column padding here, so a name's own leading
    // blanks cannot be told apart and go too.
    while (!name.empty() && IsBlank(name.front())) {
        name.remove_prefix(1);
    }
    entry.size = static_cast<double>(size);
    entry.written = LocalTime(year, month, day, hour, minute);
    entry.created = entry.written;
    entry.kind = directory ? FtpDirEntry::kDirectory : FtpDirEntry::kFile;
    // This form does not show links, and the removal of a tree relies on Unknown to refuse such an
    // entry.
    entry.link = FtpDirEntry::Link::Unknown;
    return SetName(name, entry);
}

}  // namespace

bool FtpListParser::Parse(std::string_view line, int64_t now, FtpDirEntry& entry) {
    // Without this a carriage return would end up as the last character of the name.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    if (line.empty()) {
        return false;
    }
    return IsDigit(line[0]) ? ParseDos(line, entry) : ParseUnix(line, now, entry);
}

// Each line after a "flags" comment reads a number from a text by its own means, in the way the
// comment names; no other line does.
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <sstream>
#include <string>

#include "OwnReadings.hpp"

long Flagged(const char* text, const wchar_t* wide, const std::string& line,
             double (*ReadReal)(const char*)) {
    int day = 0;
    // flags: sscanf
    std::sscanf(text, "%d", &day);
    // flags: strtol
    const long count = strtol(text, nullptr, 10);
    // flags: stoi
    const int code = std::stoi(line);
    // flags: stod
    const double ratio = std::stod(line);
    // flags: static_cast<int64_t>(ReadReal
    const auto size = static_cast<int64_t>(ReadReal(text));
    // flags: std::trunc(ReadReal
    const double whole = std::trunc(ReadReal(text));
    // flags: atof
    const double real = atof(text);
    // flags: atol
    const long global = ::atol(text);
    // flags: atoi
    const int parenthesised = (atoi)(text);
    // flags: strtol
    long (*read)(const char*, char**, int) = strtol;
    long parsed = 0;
    // flags: from_chars
    std::from_chars(line.data(), line.data() + line.size(), parsed);
    double fraction = 0;
    // flags: from_chars
    std::from_chars(line.data(), line.data() + line.size(), fraction);
    std::istringstream words(line);
    long streamed = 0;
    double streamedReal = 0;
    // flags: operator>>(long&)
    words >> streamed;
    // flags: operator>>(double&)
    words >> streamedReal;
    // flags: (long)ReadReal
    const long cast = (long)ReadReal(text);
    // flags: (unsigned int)ReadReal
    const unsigned cast2 = (unsigned int)(ReadReal(text) + 0.5);
    // flags: an integer initialised by ReadReal
    long implicit = ReadReal(text);
    // flags: an integer initialised by ReadReal
    const int braced{(ReadReal(text))};
    // flags: static_cast<std::size_t>(ReadReal
    const std::size_t index = static_cast<std::size_t>(ReadReal(text));
    // flags: int64_t(ReadReal
    const int64_t functional = int64_t(ReadReal(text));
    // flags: strtoimax
    const intmax_t widest = strtoimax(text, nullptr, 10);
    // flags: wcstol
    const long wideCount = wcstol(wide, nullptr, 10);
    return day + count + code + ratio + size + whole + real + global + parenthesised +
           read(text, nullptr, 10) + parsed + fraction + streamed + streamedReal + cast + cast2 +
           implicit + braced + index + functional + widest + wideCount + HeaderReading(text);
}

long NotFlagged(const char* text, double value, const std::string& line, bool (*Valid)(double),
                double (*ReadReal)(const char*)) {
    // atoi(text) in a comment, "strtol(" in a text, a digit separator 1'000'000,
    const char* mention = "sscanf(text)";
    const char separator = '\'';
    const double kept = ReadReal(text);
    const int valid = Valid(ReadReal(text)) ? 1 : 0;
    std::istringstream words(line);
    std::string word;
    words >> word;
    return static_cast<int>(std::trunc(value)) + mention[0] + separator + 1'000'000 + text[0] +
           kept + valid + word.size();
}

// Each flagged line reads a number from a text by its own means; the others do not.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int Flagged(const char* text, const std::string& line, double (*ReadReal)(const char*)) {
    int day = 0;
    std::sscanf(text, "%d", &day);
    const long count = strtol(text, nullptr, 10);
    const int code = std::stoi(line);
    const auto size = static_cast<int64_t>(ReadReal(text));
    const double whole = std::trunc(ReadReal(text));
    return day + count + code + size + atof(text) + whole;
}

int NotFlagged(const char* text, double value) {
    // atoi(text) in a comment, "strtol(" in a text, a digit separator 1'000'000,
    const char* mention = "sscanf(text)";
    const char separator = '\'';
    return static_cast<int>(std::trunc(value)) + mention[0] + separator + 1'000'000 + text[0];
}

// Feeds arbitrary bytes to the text string's parsing and matching members. The input is a
// text and a pattern separated by the first line feed; both may hold any bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/TextString.h"

namespace {

// Unlike assert, this also stops the process in builds with NDEBUG, so a broken expectation counts
// as a crash.
void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void FuzzTokens(const TextString& text, const std::string& pattern) {
    TextString out;
    // The four rounds cover each pairing of the flag and the last argument: 1 is false with null,
    // 2 true with null, 3 false with the pattern, 4 true with the pattern.
    for (int n = 1; n <= 4; ++n) {
        text.GetToken(out, n, ',', nullptr, nullptr, n % 2 == 0, pattern.c_str(),
                      n > 2 ? pattern.c_str() : nullptr);
    }
    TextString rest(text);
    // No round limit here: the loop ends only when TakeWord returns zero or less.
    while (rest.TakeWord(out, false, pattern.c_str()) > 0) {
    }
    rest = text;
    for (int i = 0; i < 64 && rest.IsNotEmpty(); ++i) {
        rest.TakeToken(out, ';', true, nullptr, nullptr);
    }
}

void FuzzQuoting(const TextString& text) {
    TextString quoted(text);
    quoted.Quote(false, false);
    quoted.RemoveQuotes(false);
    // The length is compared first, so memcmp stays within both texts; comparing bytes also covers
    // zero bytes inside the text.
    Check(quoted.GetLength() == text.GetLength() &&
          std::memcmp(quoted.GetText(), text.GetText(), text.GetLength()) == 0);
    quoted.Unescape(false);
    quoted.Unescape(true);
    quoted.Quote(true, true, '\'');
}

void FuzzMatching(const TextString& text, const std::string& pattern) {
    TextString out;
    text.MatchWildcard(pattern.c_str(), pattern.size() % 2 == 0);
    text.MatchWildcardList(pattern.c_str(), ';', false);
    text.Extract(out, pattern.c_str(), '*', '#', false);
    TextString replaced(text);
    replaced.Replace(pattern.c_str(), "<>", false);
}

void FuzzSurgery(const TextString& text, const std::string& pattern) {
    // Read as signed, so positions and lengths run from -128 to 127: a byte of 0xFF gives -1. A
    // missing byte counts as 0.
    const int a = pattern.empty() ? 0 : static_cast<signed char>(pattern[0]);
    const int b = pattern.size() < 2 ? 0 : static_cast<signed char>(pattern[1]);
    TextString s(text);
    s.FoldParentDirectories();
    // The members change s in place, so it is set back to the input before the next group.
    s = text;
    // The mask keeps the argument between 1 and 16 for negative values too: -1 & 15 is 15, which
    // gives 16.
    s.ExpandTabs(1 + (a & 15));
    s.KeepChars(true, "_", pattern.c_str());
    s = text;
    s.Cut(a, b);
    s.Overwrite(a, b, pattern.c_str());
    s.Overlay(pattern.c_str(), 'x');
    s.Mask('*', b > 0);
    TextString out;
    s = text;
    s.ExtractBetween("<", pattern.c_str(), out);
    s.IsNumeric(true, true, true, true);
    s.HexDecode();
    s.AlignRight(a);
    s.Center(b);
}

void FuzzNumbers(const std::string& pattern, const uint8_t* data, size_t size) {
    if (size < sizeof(double)) {
        return;
    }
    double value;
    std::memcpy(&value, data, sizeof value);
    TextString s;
    // The cast comes before the subtraction, so the argument runs from -5 to 34 without unsigned
    // wrap: size 40 gives -5, size 8 gives 3.
    s.AssignDouble(value, static_cast<int>(size % 40) - 5, size % 3 == 0, size % 5 == 0);
    s.AppendFormatted(value, pattern.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    TextString text;
    // Without a line feed split is npos, the largest size_t, so min picks the whole input as text.
    text.AssignBytes(input.data(), static_cast<int>(std::min(split, input.size())));
    // Going through c_str() ends the pattern at its first zero byte, so its size matches what the
    // members see when they get it as a C string.
    const std::string pattern =
        split == std::string::npos ? std::string() : input.substr(split + 1).c_str();
    FuzzTokens(text, pattern);
    FuzzQuoting(text);
    FuzzMatching(text, pattern);
    FuzzSurgery(text, pattern);
    FuzzNumbers(pattern, data, size);
    return 0;
}

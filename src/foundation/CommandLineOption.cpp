/*
 * Recognises one command-line option at the front of a text and takes it off together with its
 * value. Matches only looks; ParseValue then shortens the caller's text and relies on the option
 * standing at its start, so Matches has to succeed first. AppendSynopsis renders the same
 * definition for the usage text.
 */
#include "foundation/CommandLineOption.h"

#include <strings.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr char kAsciiKeyCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";

// The characters of a key: letters, digits and the underscore, and every byte from 0x80 so
// that national letters in UTF-8 count as well.
constexpr auto kKeyCharacters = [] {
    // The 63 characters and 128 high bytes fill 191 of the 192 places; the last stays zero and
    // ends the set as a C string.
    std::array<char, sizeof kAsciiKeyCharacters + 128> set{};
    size_t n = 0;
    for (size_t i = 0; kAsciiKeyCharacters[i] != '\0'; ++i) {
        set[n++] = kAsciiKeyCharacters[i];
    }
    for (int c = 0x80; c <= 0xFF; ++c) {
        set[n++] = static_cast<char>(c);
    }
    return set;
}();

}  // namespace

CommandLineOption::CommandLineOption(char prefix, const char* name, const char* keyName,
                                     const char* valueName, const char* helpText,
                                     bool caseInsensitive)
    : prefix(prefix),
      helpText(helpText),
      name(name),
      valueName(valueName),
      caseInsensitive(caseInsensitive),
      keyName(keyName) {}

bool CommandLineOption::Matches(const char* text) const {
    if (text == nullptr) {
        return false;
    }
    if (IsArguments()) {
        return true;
    }
    if (text[0] != prefix) {
        return false;
    }
    if (name.IsEmpty()) {
        return true;
    }
    const size_t length = static_cast<size_t>(name.GetLength());
    return caseInsensitive ? strncasecmp(text + 1, name.GetText(), length) == 0
                           : strncmp(text + 1, name.GetText(), length) == 0;
}

bool CommandLineOption::ParseValue(TextString& rest, TextString& error) {
    // Set before parsing, so the option counts as given even when its equal sign is missing.
    given = true;
    if (IsArguments()) {
        value = rest;
        value.RemoveQuotes(false, '"');
        rest.Clear();
        return true;
    }
    rest.DeleteLeft(1 + name.GetLength());
    if (valueName.IsEmpty()) {
        return true;
    }
    if (!HasKey()) {
        rest.TakeToken(value, ' ', false, nullptr, nullptr);
        return true;
    }
    TextString key;
    // Only key characters are taken, so the key of name=value ends before the equal sign.
    rest.TakeToken(key, ' ', false, nullptr, kKeyCharacters.data());
    rest.Trim();
    if (rest.GetAt(0) != '=') {
        error = "Missing equal sign in ";
        error.AppendChar(prefix);
        error.Append(name);
        error.Append(" option.");
        return false;
    }
    rest.DeleteLeft(1);
    rest.TakeToken(value, ' ', false, nullptr, nullptr);
    // Each occurrence adds a pair in command-line order, whereas value is a single field shared by
    // all of them.
    pairs.AppendItem(std::make_unique<KeyValueItem>(key, value));
    return true;
}

void CommandLineOption::AppendSynopsis(TextString& out) const {
    if (!IsArguments()) {
        out.AppendChar(prefix);
    }
    out.Append(name);
    if (prefix == '-' && valueName.IsNotEmpty()) {
        out.AppendChar(' ');
    }
    if (HasKey()) {
        out.Append(keyName);
        out.AppendChar('=');
    }
    out.Append(valueName);
}

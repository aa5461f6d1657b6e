#pragma once

#include "foundation/TextString.h"

class ActionEnvironment;

// The options that FIND shares with COUNT, FINDLINE and FINDLINES: NOCASE, MATCH and SEPARATOR.
// With MATCH the searched text is a wildcard pattern, or a pattern list when a separator was
// given.
class FindOptions {
public:
    // Takes the three options from the statement's record.
    explicit FindOptions(ActionEnvironment& environment);

    bool IsMatch() const { return match; }
    bool IsCaseSensitive() const { return caseSensitive; }
    // The text against the pattern, or against the pattern list when a separator was given.
    bool Matches(const TextString& text, const char* pattern) const;
    // The text against one pattern (separator 0) or a pattern list split at the separator.
    static bool MatchesPattern(const TextString& text, const char* pattern, char separator,
                               bool caseSensitive);
    // The separator character of a separator text: its first character once trimmed, 0 for
    // none.
    static char SeparatorOf(TextString& separatorText);

private:
    bool match = false;
    bool caseSensitive = true;
    char separator = 0;
};

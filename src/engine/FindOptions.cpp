/*
 * Reads the search options of a statement once and then tests texts against a pattern with them;
 * the separator decides between one wildcard pattern and a list of them.
 */
#include "engine/FindOptions.h"

#include "language/ActionEnvironment.h"
#include "language/grammar/OptionIndex.h"

FindOptions::FindOptions(ActionEnvironment& environment)
    : match(environment.TakeFlag(OptionIndex::FindMatchAction)),
      caseSensitive(!environment.TakeFlag(OptionIndex::FindNocaseAction)) {
    TextString separatorText;
    separatorText = environment.TakeText(OptionIndex::FindSeparatorAction);
    separator = SeparatorOf(separatorText);
}

bool FindOptions::Matches(const TextString& text, const char* pattern) const {
    return MatchesPattern(text, pattern, separator, caseSensitive);
}

bool FindOptions::MatchesPattern(const TextString& text, const char* pattern, char separator,
                                 bool caseSensitive) {
    if (separator == 0) {
        return text.MatchWildcard(pattern, caseSensitive);
    }
    return text.MatchWildcardList(pattern, separator, caseSensitive) != 0;
}

// Trims the caller's text in place. Since blanks go first, a blank cannot be the separator: " ; "
// gives ';'.
char FindOptions::SeparatorOf(TextString& separatorText) {
    separatorText.Trim();
    return separatorText.GetAt(0);
}

#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// A text substitution of the CHANGE statements: every occurrence of the from-text becomes the
// to-text, in texts that match the condition (a wildcard pattern, stored upper-cased; empty
// matches every text).
class ChangeRule : public ListItem {
public:
    ChangeRule(const TextString& from, const TextString& to, const TextString& condition)
        : fromText(from), toText(to), condition(condition) {}

    // Replaces the from-text in place when the text meets the condition; true when something
    // was replaced. Replaced text is not scanned again, so a rule whose to-text holds its
    // from-text does not loop.
    bool Apply(TextString& text) const;

    const TextString& GetFromText() const { return fromText; }
    const TextString& GetCondition() const { return condition; }
    bool IsNoCase() const { return nocase; }

    // Redefinition keeps the rule's place; the condition is upper-cased.
    void Define(const TextString& to, const TextString& newCondition, bool noCase);

private:
    bool MeetsCondition(const TextString& text) const;

    TextString fromText;
    TextString toText;
    TextString condition;
    bool nocase = false;
};

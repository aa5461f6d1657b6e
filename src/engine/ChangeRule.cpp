#include "engine/ChangeRule.h"

void ChangeRule::Define(const TextString& to, const TextString& newCondition, bool noCase) {
    toText = to;
    condition = newCondition;
    condition.MakeUpper();
    nocase = noCase;
}

// The condition is always matched with regard to case: without nocase a condition holding
// letters therefore matches only texts that hold them in upper case.
bool ChangeRule::MeetsCondition(const TextString& text) const {
    if (condition.GetLength() == 0) {
        return true;
    }
    if (!nocase) {
        return text.MatchWildcard(condition.GetText(), true);
    }
    TextString upper(text);
    upper.MakeUpper();
    return upper.MatchWildcard(condition.GetText(), true);
}

bool ChangeRule::Apply(TextString& text) const {
    if (!MeetsCondition(text)) {
        return false;
    }
    return text.Replace(fromText.GetText(), toText.GetText(), !nocase) > 0;
}

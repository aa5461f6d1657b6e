// PARSE, which matches a text against a pattern of literal characters, blanks and two wildcard
// tokens, and KEYWORD, which reads one name = value pair from the front of a text.
#include <string_view>

#include "engine/ProgramEnvironment.h"
#include "language/Actions.h"

namespace {

// Both statements take their options and popped operands into local texts, do the reading in a
// helper, then write the outcome into script variables. PARSE trims its operands, lets one object
// walk text and pattern together from left to right, and hands each captured span to the next
// pending variable while the walk is still going. KEYWORD splits off name and value and keeps the
// remainder. An ordinary mismatch is reported only through the STATUS variable, and the run is not
// stopped.
constexpr const char* kDefaultAnyToken = ".";
constexpr const char* kDefaultGetToken = "%";
constexpr const char* kStatusOk = "OK";
constexpr const char* kStatusNoMatch = "FALSE";
constexpr const char* kKeywordNotFound = "Keyword not found";

// Bytes outside A to Z come back unchanged, so NOCASE folds plain ASCII letters only.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameChar(char a, char b, bool nocase) {
    return a == b || (nocase && LowerAscii(a) == LowerAscii(b));
}

// The match of one PARSE statement: the text and pattern walked from their starts.
class PatternMatch {
public:
    PatternMatch(std::string_view text, std::string_view pattern, std::string_view anyToken,
                 std::string_view getToken, bool nocase)
        : text(text), pattern(pattern), anyToken(anyToken), getToken(getToken), nocase(nocase) {}

    // Walks the pattern; each span a GET token matches goes to the next pending variable.
    // True when text and pattern were both used up.
    bool Run(ProgramEnvironment& core) {
        // Blanks are tested first, then tokens, then literals, so a token character is never
        // compared literally. Nothing is retried after a mismatch, and variables filled before it
        // keep their spans.
        while (patternAt < pattern.size()) {
            if (pattern[patternAt] == ' ') {
                if (!MatchBlanks()) {
                    return false;
                }
            } else if (StartsToken(patternAt)) {
                MatchWildcard(core);
            } else if (textAt < text.size() && SameChar(text[textAt], pattern[patternAt], nocase)) {
                ++textAt;
                ++patternAt;
            } else {
                return false;
            }
        }
        SkipTextBlanks();
        return textAt == text.size();
    }

private:
    bool BeginsWith(std::string_view where, std::size_t at, std::string_view wanted) const {
        // An empty token would match everywhere without moving the walk, so it counts as no match.
        // The subtraction is unsigned and needs at to be no greater than the size, which the
        // callers ensure.
        if (wanted.empty() || where.size() - at < wanted.size()) {
            return false;
        }
        // NOCASE reaches the tokens as well: with a GET token X, an x in the pattern also starts a
        // wildcard.
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (!SameChar(where[at + i], wanted[i], nocase)) {
                return false;
            }
        }
        return true;
    }

    bool StartsToken(std::size_t at) const {
        return BeginsWith(pattern, at, anyToken) || BeginsWith(pattern, at, getToken);
    }

    void SkipTextBlanks() {
        while (textAt < text.size() && text[textAt] == ' ') {
            ++textAt;
        }
    }

    // A run of blanks in the pattern needs at least one blank in the text but accepts any number,
    // so "a b" matches "a   b".
    bool MatchBlanks() {
        while (patternAt < pattern.size() && pattern[patternAt] == ' ') {
            ++patternAt;
        }
        if (textAt >= text.size() || text[textAt] != ' ') {
            return false;
        }
        SkipTextBlanks();
        return true;
    }

    // The span runs to where the literal after the token first occurs, or to the end.
    void MatchWildcard(ProgramEnvironment& core) {
        // GET is tested before ANY, so it wins where both tokens could start at the same place.
        const bool get = BeginsWith(pattern, patternAt, getToken);
        patternAt += get ? getToken.size() : anyToken.size();
        std::size_t literalEnd = patternAt;
        // The literal reaches to the next token or the pattern's end and includes blanks. Two
        // adjacent tokens leave it empty, so the first takes all the remaining text and the second
        // an empty span.
        while (literalEnd < pattern.size() && !StartsToken(literalEnd)) {
            ++literalEnd;
        }
        const std::string_view literal = pattern.substr(patternAt, literalEnd - patternAt);
        std::size_t spanEnd = text.size();
        if (!literal.empty()) {
            // With text "key: 42" and pattern "%: %", the literal ": " is found at 3, so the first
            // span is "key" and the second "42". If the literal is missing, the span takes the
            // rest and Run then fails on the literal.
            for (std::size_t at = textAt; at + literal.size() <= text.size(); ++at) {
                if (BeginsWith(text, at, literal)) {
                    spanEnd = at;
                    break;
                }
            }
        }
        if (get) {
            // Once no variable is pending, the span is dropped and matching goes on.
            if (ScriptVariable* variable = core.TakePendingVariable()) {
                TextString span;
                span.AssignBytes(text.data() + textAt, static_cast<int>(spanEnd - textAt));
                variable->SetText(span);
            }
        }
        textAt = spanEnd;
    }

    // The views own no bytes, so the texts behind them must stay alive and unchanged during the
    // match.
    std::string_view text;
    std::string_view pattern;
    std::string_view anyToken;
    std::string_view getToken;
    bool nocase;
    std::size_t textAt = 0;
    std::size_t patternAt = 0;
};

std::string_view View(const TextString& text) {
    return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
}

// Trimming comes first so that a token of blanks alone also falls back to the default.
void TrimOrDefault(TextString& token, const char* fallback) {
    token.Trim();
    if (token.IsEmpty()) {
        token = fallback;
    }
}

// Reads one name = value pair from the front of the text, which keeps what follows the pair.
bool TakeKeywordPair(TextString& text, char separator, TextString& name, TextString& value) {
    text.TakeToken(name, ' ', false, "=", nullptr);
    name.Trim();
    if (name.IsEmpty()) {
        return false;
    }
    text.TrimLeft();
    // Blanks before the equals sign are allowed, but anything else there means no pair. The text
    // has already been shortened by then, so a caller must not use it after false.
    if (text.GetAt(0) != '=') {
        return false;
    }
    text.DeleteLeft(1);
    text.TakeToken(value, separator, false, nullptr, nullptr);
    text.Trim();
    return true;
}

void SetWhenGiven(ScriptVariable* variable, const char* text) {
    if (variable != nullptr) {
        variable->SetText(text);
    }
}

void ClearWhenGiven(ScriptVariable* variable) {
    if (variable != nullptr) {
        variable->Clear();
    }
}

}  // namespace

// PARSE text AS pattern [ANY token] [GET token] [STATUS s] [INTO names] [NOCASE]
void ParseAction::Perform(ActionEnvironment& environment) {
    TextString anyToken;
    TextString getToken;
    anyToken = environment.TakeText(OptionIndex::ParseAnyAction);
    getToken = environment.TakeText(OptionIndex::ParseGetAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ParseStatusAction);
    const bool nocase = environment.TakeFlag(OptionIndex::ParseNocaseAction);
    TextString pattern;
    TextString text;
    // The pattern is the later operand and so is popped first.
    PopText(pattern);
    PopText(text);
    TrimOrDefault(anyToken, kDefaultAnyToken);
    TrimOrDefault(getToken, kDefaultGetToken);
    pattern.Trim();
    text.Trim();

    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    PatternMatch match(View(text), View(pattern), View(anyToken), View(getToken), nocase);
    const bool matched = match.Run(core);
    SetWhenGiven(status, matched ? kStatusOk : kStatusNoMatch);
    // Names left over after a failed match, or beyond the number of GET tokens, are emptied
    // instead of keeping old values.
    while (ScriptVariable* unfilled = core.TakePendingVariable()) {
        unfilled->Clear();
    }
}

// KEYWORD text [STATUS s] [NAME n] [VALUE v] [REST r] [SEPARATOR c]
void KeywordAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::KeywordStatusAction);
    ScriptVariable* nameVariable = environment.TakeSlot(OptionIndex::KeywordNameAction);
    ScriptVariable* valueVariable = environment.TakeSlot(OptionIndex::KeywordValueAction);
    ScriptVariable* restVariable = environment.TakeSlot(OptionIndex::KeywordRestAction);
    TextString separatorText;
    separatorText = environment.TakeText(OptionIndex::KeywordSeparatorAction);
    // Only the first character of SEPARATOR counts.
    const char separator = separatorText.IsEmpty() ? ' ' : separatorText.GetAt(0);
    TextString text;
    PopText(text);

    TextString name;
    TextString value;
    if (!TakeKeywordPair(text, separator, name, value)) {
        SetWhenGiven(status, kKeywordNotFound);
        ClearWhenGiven(valueVariable);
        ClearWhenGiven(restVariable);
        ClearWhenGiven(nameVariable);
        return;
    }
    text.TrimLeft();
    // One separator at most is dropped: with a comma, ", b = 2" leaves "b = 2" for REST.
    if (text.GetAt(0) == separator) {
        text.DeleteLeft(1);
        text.TrimLeft();
    }
    SetWhenGiven(status, kStatusOk);
    if (valueVariable != nullptr) {
        valueVariable->SetText(value);
    }
    if (restVariable != nullptr) {
        restVariable->SetText(text);
    }
    // The name is written last, so a variable given for several options ends up holding it.
    if (nameVariable != nullptr) {
        nameVariable->SetText(name);
    }
}

#include "language/ProgramLanguage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "language/LanguageMessages.h"
#include "language/ProgramLanguageException.h"
#include "language/SyntaxAlternative.h"
#include "language/SyntaxLabelElement.h"
#include "language/SyntaxLevelElement.h"
#include "language/SyntaxLiteralElement.h"
#include "language/SyntaxNameElement.h"
#include "language/SyntaxNumberElement.h"
#include "language/SyntaxReference.h"
#include "language/SyntaxStringElement.h"

using msg = LanguageMessages;

namespace {

// Token codes of the BNF line reader.
enum BnfCode : int {
    kBnfError = 0,
    kBnfRuleName = 1,
    kBnfDefinition = 2,
    kBnfBar = 3,
    kBnfLiteral = 4,
    kBnfNumber = 5,
    kBnfName = 6,
    kBnfGroupOpen = 7,
    kBnfGroupClose = 8,
    kBnfRepeat = 9,
    kBnfString = 10,
    kBnfLocalLabel = 11,
    kBnfLevel = 12,
    kBnfLabel = 13,
    kBnfEnd = 14,
};

constexpr const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char kIdentifierCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
constexpr const char kDigits[] = "0123456789";

// Rule names are ASCII only, whatever the locale says about other bytes.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiLetterOrDigit(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

bool StartsWith(const char* text, std::string_view prefix) {
    return std::strncmp(text, prefix.data(), prefix.size()) == 0;
}

// Reads a number the way strtol does (leading white space and a sign allowed, digits up to the
// first other character, 0 when there are none), clamped to 32 bits.
int32_t ReadLocalNumber(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) {
            value = static_cast<int64_t>(INT32_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, static_cast<int64_t>(INT32_MIN), INT32_MAX));
}

// Marks the nearest group start of the alternative as repeated; false when there is none.
bool MarkGroupRepeat(SyntaxAlternative& alternative) {
    const auto& elements = alternative.GetElements();
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        if ((*element)->IsGroupStart()) {
            (*element)->MarkGroupRepeat();
            return true;
        }
    }
    return false;
}

TextString ErrorWithRest(const NationalText& message, const char* rest) {
    TextString error(message.GetText());
    error.Append(" (");
    error.Append(rest);
    error.Append(")");
    return error;
}

}  // namespace

// One token of a BNF line: its code; the text of a rule name or literal; the number of a local
// label; for code 0, the error text.
struct ProgramLanguage::BnfToken {
    int code = kBnfEnd;
    TextString text;
    int32_t localNumber = 0;
    TextString error;
};

enum class ProgramLanguage::RuleState : uint8_t { Visiting, Done };

ProgramLanguage::ProgramLanguage() {
    SetIdentifierStartCharacters(kLetters);
    SetIdentifierCharacters(kIdentifierCharacters);
    SetFirstQuoteCharacter(0);
    SetCaseSensitive(0);
    SetSecondQuoteCharacter('"');
    SetNumberStartCharacters(kDigits);
    SetNumberCharacters(kDigits);
    SetDecimalPoint('.');
    SetCaseMap("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

ProgramLanguage::~ProgramLanguage() = default;

void ProgramLanguage::SetClass(uint8_t bit, const char* characters) {
    for (auto& classes : characterClasses) {
        classes &= static_cast<uint8_t>(~bit);
    }
    if (characters == nullptr) {
        return;
    }
    for (const char* c = characters; *c != 0; ++c) {
        characterClasses[static_cast<unsigned char>(*c)] |= bit;
    }
}

void ProgramLanguage::SetSingleClass(uint8_t bit, char character) {
    const char characters[] = {character, 0};
    SetClass(bit, characters);
}

void ProgramLanguage::SetIdentifierStartCharacters(const char* characters) {
    SetClass(kIdentifierStart, characters);
}

void ProgramLanguage::SetIdentifierCharacters(const char* characters) {
    SetClass(kIdentifierPart, characters);
}

void ProgramLanguage::SetNumberStartCharacters(const char* characters) {
    SetClass(kNumberStart, characters);
}

void ProgramLanguage::SetNumberCharacters(const char* characters) {
    SetClass(kNumberPart, characters);
}

void ProgramLanguage::SetFirstQuoteCharacter(char character) {
    SetSingleClass(kFirstQuote, character);
}

void ProgramLanguage::SetSecondQuoteCharacter(char character) {
    SetSingleClass(kSecondQuote, character);
}

void ProgramLanguage::SetDecimalPoint(char character) {
    SetSingleClass(kDecimalPoint, character);
}

void ProgramLanguage::SetCaseMap(const char* from, const char* to) {
    for (int c = 0; c < 256; ++c) {
        caseMap[c] = static_cast<uint8_t>(c);
    }
    if (from == nullptr || to == nullptr) {
        return;
    }
    for (; *from != 0 && *to != 0; ++from, ++to) {
        caseMap[static_cast<unsigned char>(*from)] = static_cast<uint8_t>(*to);
    }
}

void ProgramLanguage::ClearSyntax() {
    rules.clear();
    literalPrefixes.clear();
    literalsByText.clear();
    literals.clear();
    syntaxLineCount = 0;
}

const SyntaxLiteral* ProgramLanguage::GetLiteral(const char* text) {
    TextString folded(text);
    if (FoldsCase()) {
        FoldCase(folded);
    }
    const std::string_view view(folded.GetText(), static_cast<std::size_t>(folded.GetLength()));
    if (const SyntaxLiteral* found = FindLiteral(view)) {
        return found;
    }
    auto& entry = literals.emplace_back(
        std::make_unique<SyntaxLiteral>(view, static_cast<int32_t>(literals.size())));
    const std::string_view stored = entry->GetView();
    literalsByText.emplace(stored, entry.get());
    for (std::size_t length = 1; length <= stored.size(); ++length) {
        literalPrefixes.insert(stored.substr(0, length));
    }
    return entry.get();
}

const SyntaxLiteral* ProgramLanguage::FindLiteral(std::string_view text) const {
    const auto found = literalsByText.find(text);
    return found == literalsByText.end() ? nullptr : found->second;
}

// Reads one token of a BNF line and moves the cursor past it.
int ProgramLanguage::ReadSyntaxToken(const char*& cursor, BnfToken& token) {
    token.text.Clear();
    token.error.Clear();
    token.code = kBnfEnd;
    if (cursor == nullptr || *cursor == 0) {
        return token.code;
    }
    const char* const callStart = cursor;
    while (*cursor == ' ') {
        ++cursor;
    }
    const char first = *cursor;
    switch (first) {
        case 0:
            token.code = kBnfEnd;
            break;
        case '[':
        case ']':
        case '|':
            token.code = first == '[' ? kBnfGroupOpen : first == ']' ? kBnfGroupClose : kBnfBar;
            ++cursor;
            break;
        case ':':
            if (StartsWith(cursor, "::=")) {
                token.code = kBnfDefinition;
                cursor += 3;
            } else {
                token.code = kBnfError;
                token.error = msg::Get().illegalAssignment.GetText();
            }
            break;
        case '.':
            if (StartsWith(cursor, "...")) {
                token.code = kBnfRepeat;
                cursor += 3;
            } else {
                token.code = kBnfError;
                token.error = msg::Get().illegalRepeat.GetText();
            }
            break;
        case '<':
            ReadAngleElement(cursor, token);
            break;
        case '\'': {
            const char* const closing = std::strchr(cursor + 1, '\'');
            if (closing == nullptr) {
                token.code = kBnfError;
                token.error = ErrorWithRest(msg::Get().missingLiteralQuote, callStart);
            } else if (closing == cursor + 1) {
                token.code = kBnfError;
                token.error = msg::Get().emptySyntaxName.GetText();
            } else {
                token.code = kBnfLiteral;
                token.text.AssignBytes(cursor + 1, static_cast<int32_t>(closing - cursor - 1));
                cursor = closing + 1;
            }
            break;
        }
        default:
            if (IsAsciiLetter(first)) {
                const char* end = cursor + 1;
                while (IsAsciiLetterOrDigit(*end)) {
                    ++end;
                }
                token.code = kBnfRuleName;
                token.text.AssignBytes(cursor, static_cast<int32_t>(end - cursor));
                cursor = end;
            } else {
                token.code = kBnfError;
                token.error = ErrorWithRest(msg::Get().undefinedSyntaxCharacter, cursor);
            }
            break;
    }
    return token.code;
}

// The forms that begin with "<", recognised only exactly as written.
void ProgramLanguage::ReadAngleElement(const char*& cursor, BnfToken& token) {
    static constexpr struct {
        std::string_view form;
        int code;
    } kForms[] = {
        {"<name>", kBnfName},     {"<label>", kBnfLabel},   {"<level>", kBnfLevel},
        {"<string>", kBnfString}, {"<number>", kBnfNumber},
    };
    for (const auto& form : kForms) {
        if (StartsWith(cursor, form.form)) {
            token.code = form.code;
            cursor += form.form.size();
            return;
        }
    }
    static constexpr std::string_view kLocal = "<local-";
    if (StartsWith(cursor, kLocal)) {
        token.code = kBnfLocalLabel;
        token.localNumber = ReadLocalNumber(cursor + kLocal.size());
        const char* const closing = std::strchr(cursor, '>');
        cursor = closing == nullptr ? cursor + std::strlen(cursor) : closing + 1;
        return;
    }
    token.code = kBnfError;
    token.error = msg::Get().illegalAngleElement.GetText();
}

void ProgramLanguage::AddSyntaxLine(const char* line,
                                    std::unique_ptr<SemanticProcedure> procedure) {
    const char* cursor = line;
    BnfToken token;
    const int first = ReadSyntaxToken(cursor, token);
    if (first == kBnfEnd) {
        return;
    }
    ++syntaxLineCount;
    if (first != kBnfRuleName) {
        throw LineError(msg::Get().missingLeadingName.GetText(), line);
    }
    const TextString name(token.text);
    if (ReadSyntaxToken(cursor, token) != kBnfDefinition) {
        throw LineError(msg::Get().missingAssignment.GetText(), line);
    }
    SyntaxDefinition& rule =
        *rules.emplace_back(std::make_unique<SyntaxDefinition>(name, std::move(procedure)));
    ReadLineElements(line, cursor, rule, token);
}

ProgramLanguageException ProgramLanguage::LineError(const TextString& message,
                                                    const char* line) const {
    return ProgramLanguageException(message, syntaxLineCount, line, nullptr);
}

// Reads the alternatives after "::=" into the rule.
void ProgramLanguage::ReadLineElements(const char* line, const char*& cursor,
                                       SyntaxDefinition& rule, BnfToken& token) {
    SyntaxAlternative* alternative = rule.AddAlternative();
    SyntaxElement* last = nullptr;
    bool groupPending = false;
    bool inGroup = false;
    const auto add = [&](std::unique_ptr<SyntaxElement> element) {
        last = alternative->AddElement(std::move(element));
        if (groupPending) {
            last->MarkGroupStart();
            groupPending = false;
        }
    };
    for (;;) {
        switch (ReadSyntaxToken(cursor, token)) {
            case kBnfRuleName:
                add(std::make_unique<SyntaxReference>(token.text));
                break;
            case kBnfLiteral:
                add(std::make_unique<SyntaxLiteralElement>(GetLiteral(token.text.GetText())));
                break;
            case kBnfName:
                add(std::make_unique<SyntaxNameElement>());
                break;
            case kBnfNumber:
                add(std::make_unique<SyntaxNumberElement>());
                break;
            case kBnfString:
                add(std::make_unique<SyntaxStringElement>());
                break;
            case kBnfLocalLabel:
                add(std::make_unique<SyntaxLabelElement>(token.localNumber));
                break;
            case kBnfLabel:
                add(std::make_unique<SyntaxLabelElement>());
                break;
            case kBnfLevel:
                add(std::make_unique<SyntaxLevelElement>());
                break;
            case kBnfBar:
                alternative = rule.AddAlternative();
                last = nullptr;
                break;
            case kBnfGroupOpen:
                if (groupPending || inGroup) {
                    throw LineError(msg::Get().nestedOptional.GetText(), line);
                }
                groupPending = true;
                inGroup = true;
                break;
            case kBnfGroupClose:
                if (last != nullptr) {
                    last->MarkGroupEnd();
                }
                inGroup = false;
                break;
            case kBnfRepeat:
                if (!inGroup) {
                    alternative->MarkRepeated();
                } else if (!MarkGroupRepeat(*alternative)) {
                    throw LineError(msg::Get().misplacedRepeat.GetText(), line);
                }
                break;
            case kBnfDefinition:
                throw LineError(msg::Get().tooManyAssignments.GetText(), line);
            case kBnfError:
                throw LineError(token.error, line);
            default:
                if (groupPending) {
                    throw LineError(msg::Get().missingOptionalEnd.GetText(), line);
                }
                return;
        }
    }
}

void ProgramLanguage::LinkSyntax() {
    ForgetLinks();
    MergeRules();
    ResolveReferences();
    CheckUse();
    ComputeStartSets();
}

// Drops what an earlier link computed, so that no reference or start set can point at a rule
// that merging deletes, and the store cannot translate until this link has succeeded.
void ProgramLanguage::ForgetLinks() {
    for (const auto& rule : rules) {
        rule->SetStart(0, {});
        for (const auto& alternative : rule->GetAlternatives()) {
            for (const auto& element : alternative->GetElements()) {
                element->SetStartSet({});
                if (element->IsReference()) {
                    static_cast<SyntaxReference&>(*element).SetTarget(nullptr);
                }
            }
        }
    }
}

// Each rule is merged into the next rule of the same name: that rule takes its alternatives
// after its own and, when it has none, its procedure. A name written on several lines so ends
// as one rule at the place of its last line, the alternatives of the last line first.
void ProgramLanguage::MergeRules() {
    constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::size_t> nextOfName(rules.size(), kNone);
    std::unordered_map<std::string_view, std::size_t> laterOfName;
    laterOfName.reserve(rules.size());
    for (std::size_t i = rules.size(); i-- > 0;) {
        const auto [later, inserted] = laterOfName.try_emplace(rules[i]->GetNameView(), i);
        if (!inserted) {
            nextOfName[i] = later->second;
            later->second = i;
        }
    }
    std::optional<ProgramLanguageException> failure;
    for (std::size_t i = 0; i < rules.size() && !failure; ++i) {
        if (nextOfName[i] == kNone) {
            continue;
        }
        SyntaxDefinition& merged = *rules[i];
        SyntaxDefinition& target = *rules[nextOfName[i]];
        target.TakeAlternativesOf(merged);
        if (!target.HasProcedure()) {
            target.TakeProcedureOf(merged);
        } else if (merged.HasProcedure()) {
            failure.emplace(msg::Fill(msg::Get().moreThanOneProcedure, merged.GetNameView()), 0,
                            nullptr, nullptr);
        }
        rules[i].reset();
    }
    std::erase(rules, nullptr);
    if (failure) {
        throw *failure;
    }
}

void ProgramLanguage::ResolveReferences() {
    std::unordered_map<std::string_view, SyntaxDefinition*> rulesByName;
    rulesByName.reserve(rules.size());
    for (const auto& rule : rules) {
        rulesByName.try_emplace(rule->GetNameView(), rule.get());
    }
    for (const auto& rule : rules) {
        for (const auto& alternative : rule->GetAlternatives()) {
            for (const auto& element : alternative->GetElements()) {
                if (!element->IsReference()) {
                    continue;
                }
                auto& reference = static_cast<SyntaxReference&>(*element);
                const auto target = rulesByName.find(reference.GetRuleNameView());
                if (target == rulesByName.end()) {
                    throw ProgramLanguageException(
                        msg::Fill(msg::Get().nameNotDefined, reference.GetRuleNameView()), 0,
                        nullptr, nullptr);
                }
                reference.SetTarget(target->second);
                target->second->MarkUsed();
            }
        }
    }
}

void ProgramLanguage::CheckUse() const {
    for (std::size_t i = 1; i < rules.size(); ++i) {
        if (!rules[i]->IsUsed()) {
            throw ProgramLanguageException(
                msg::Fill(msg::Get().nameNotUsed, rules[i]->GetNameView()), 0, nullptr, nullptr);
        }
    }
}

// Computes what every rule and every element can begin with. The translator tests this before
// each alternative and each optional group; a left-recursive rule would make that test endless,
// so it is reported here.
void ProgramLanguage::ComputeStartSets() {
    std::unordered_map<const SyntaxDefinition*, RuleState> states;
    states.reserve(rules.size());
    for (const auto& rule : rules) {
        ComputeRuleStart(*rule, states);
    }
    for (const auto& rule : rules) {
        for (const auto& alternative : rule->GetAlternatives()) {
            const auto& elements = alternative->GetElements();
            for (std::size_t i = 0; i < elements.size(); ++i) {
                elements[i]->SetStartSet(ElementStartSet(*alternative, i));
            }
        }
    }
}

void ProgramLanguage::ComputeRuleStart(
    SyntaxDefinition& rule, std::unordered_map<const SyntaxDefinition*, RuleState>& states) {
    const auto [state, unseen] = states.try_emplace(&rule, RuleState::Visiting);
    if (!unseen) {
        if (state->second == RuleState::Visiting) {
            throw ProgramLanguageException(msg::Fill(msg::Get().leftRecursive, rule.GetNameView()),
                                           0, nullptr, nullptr);
        }
        return;
    }
    uint8_t tokenKinds = 0;
    std::vector<uint64_t> startLiterals((literals.size() + 63) / 64);
    for (const auto& alternative : rule.GetAlternatives()) {
        const auto& elements = alternative->GetElements();
        std::size_t first = 0;
        while (first < elements.size() && elements[first]->IsLevelElement()) {
            ++first;
        }
        if (first == elements.size()) {
            continue;
        }
        const SyntaxElement& element = *elements[first];
        if (element.IsReference()) {
            SyntaxDefinition& target = *static_cast<const SyntaxReference&>(element).GetTarget();
            ComputeRuleStart(target, states);
            tokenKinds |= target.GetStartTokenKinds();
            const auto& targetLiterals = target.GetStartLiterals();
            for (std::size_t word = 0; word < targetLiterals.size(); ++word) {
                startLiterals[word] |= targetLiterals[word];
            }
        } else {
            const SyntaxStartSet set = ElementStartSet(*alternative, first);
            tokenKinds |= set.tokenKinds;
            if (set.literal >= 0) {
                startLiterals[set.literal / 64] |= uint64_t{1} << (set.literal % 64);
            }
        }
    }
    rule.SetStart(tokenKinds, std::move(startLiterals));
    states[&rule] = RuleState::Done;
}

// What the element at the index can begin with. A level element consumes no input, so the
// element after it decides; a reference takes the set of its rule, which must be computed.
SyntaxStartSet ProgramLanguage::ElementStartSet(const SyntaxAlternative& alternative,
                                                std::size_t index) const {
    const auto& elements = alternative.GetElements();
    while (index < elements.size() && elements[index]->IsLevelElement()) {
        ++index;
    }
    SyntaxStartSet set;
    if (index == elements.size()) {
        return set;
    }
    const SyntaxElement& element = *elements[index];
    switch (element.GetKind()) {
        case SyntaxElement::Kind::Reference: {
            const SyntaxDefinition& target =
                *static_cast<const SyntaxReference&>(element).GetTarget();
            set.tokenKinds = target.GetStartTokenKinds();
            set.literals = target.GetStartLiterals();
            break;
        }
        case SyntaxElement::Kind::Literal:
            set.literal =
                static_cast<const SyntaxLiteralElement&>(element).GetLiteral()->GetIndex();
            break;
        case SyntaxElement::Kind::Label:
            set.tokenKinds = static_cast<const SyntaxLabelElement&>(element).IsNamed()
                                 ? SyntaxStartSet::kName
                                 : SyntaxStartSet::kAnyToken;
            break;
        case SyntaxElement::Kind::Name:
            set.tokenKinds = SyntaxStartSet::kName;
            break;
        case SyntaxElement::Kind::Number:
            set.tokenKinds = SyntaxStartSet::kNumber;
            break;
        case SyntaxElement::Kind::String:
            set.tokenKinds = SyntaxStartSet::kString;
            break;
        case SyntaxElement::Kind::Level:
            break;
    }
    return set;
}

/*
 * Reads a language's rules from BNF lines into flat tables and links them into a form a translator
 * can walk. AddRule takes one line, pulling tokens from ReadSyntaxToken with a cursor that moves
 * along the text, and appends a rule, its alternatives and their elements to the store's own
 * tables. LinkSyntax must follow the last line: it merges rules of one name, turns names into rule
 * numbers, checks use and computes what each rule and element can begin with. Rules and procedures
 * are parallel by index, so code that adds, drops or moves a rule does the same to its procedure.
 * A grammar linked beforehand is only pointed to until something changes it; TakeOwnCopy then
 * copies it into the own tables.
 */
#include "language/ProgramLanguage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "language/Action.h"
#include "language/LanguageMessages.h"
#include "language/ProgramLanguageException.h"

using msg = LanguageMessages;

namespace {

// Token codes of the BNF line reader.
enum BnfCode : int {
    // The cursor stays on the offending character after this code, so reading on would return the
    // same error; callers stop at the first one.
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
    // The comparison ends at the text's terminating zero, so a text shorter than the prefix is a
    // mismatch and is not read past its end.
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
        // Holding the value at 2147483648 after each digit keeps the 64-bit sum from overflowing
        // on long digit runs. That is one more than INT32_MAX, so "-2147483648" still comes out
        // exactly, while "2147483648" is clamped to 2147483647 at the end.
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

// The BNF a store reads between two clears, so that every index of its tables fits 32 bits.
constexpr std::size_t kMaxSyntaxBytes = std::size_t{1} << 28;

// Stands for "no element yet in this alternative" while a line is read.
constexpr std::size_t kNoElement = SIZE_MAX;

// The token kinds that an element other than a reference begins with.
uint8_t TokenKindsOf(const SyntaxElement& element) {
    switch (element.GetKind()) {
        case SyntaxElement::Kind::Label:
            // A named label has to begin with a name, while a local label puts no limit on the
            // token kind.
            return element.IsNamedLabel() ? SyntaxStartSet::kName : SyntaxStartSet::kAnyToken;
        case SyntaxElement::Kind::Name:
            return SyntaxStartSet::kName;
        case SyntaxElement::Kind::Number:
            return SyntaxStartSet::kNumber;
        case SyntaxElement::Kind::String:
            return SyntaxStartSet::kString;
        case SyntaxElement::Kind::Reference:
        case SyntaxElement::Kind::Literal:
        case SyntaxElement::Kind::Level:
            // These kinds add no token kind of their own: callers follow a reference to its rule,
            // record a literal as a bit, and skip levels before they ask.
            break;
    }
    return 0;
}

// Index of the first element of the alternative from the index on that consumes input, or its
// element count.
std::size_t SkipLevels(std::span<const SyntaxElement> elements, std::size_t index) {
    while (index < elements.size() && elements[index].IsLevelElement()) {
        ++index;
    }
    return index;
}

// Puts the unread text in parentheses after the message, so that the reader of the error sees
// where reading stopped.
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
    // Meaningful only with code kBnfLocalLabel: ReadSyntaxToken resets the other members on each
    // call but leaves this one as it was.
    int32_t localNumber = 0;
    TextString error;
};

// What linking knows of each rule's start: token kinds and literal bits, one row of words per
// rule, and how far the rule is computed.
struct ProgramLanguage::RuleStarts {
    // A rule is kVisiting while the rules it can begin with are being computed. Meeting it again
    // in that state means that it can begin with itself; kDone lets later callers reuse the
    // finished row.
    enum State : uint8_t { kNew, kVisiting, kDone };

    RuleStarts(std::size_t rules, std::size_t words)
        : words(words), tokenKinds(rules), literals(rules * words), states(rules, kNew) {}

    // The span stays valid through the recursive computation because the vector gets its full size
    // in the constructor and is not resized afterwards.
    std::span<uint64_t> LiteralsOf(uint32_t rule) {
        return {literals.data() + rule * words, words};
    }

    std::size_t words;
    std::vector<uint8_t> tokenKinds;
    std::vector<uint64_t> literals;
    std::vector<State> states;
};

// By default no first quote character exists, the double quote is the second one, and words fold
// to upper case. Digits belong to three classes at once: identifier part, number start and number
// part. Each setter touches only its own class bit, so the order of these calls does not matter.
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

// Clears the bit in all 256 entries before setting it for the given characters, which makes a call
// replace the class instead of extending it. The other bits of each entry survive. Byte 0 ends the
// list and so cannot be a member.
void ProgramLanguage::SetClass(uint8_t bit, const char* characters) {
    for (auto& classes : characterClasses) {
        classes &= static_cast<uint8_t>(~bit);
    }
    if (characters == nullptr) {
        return;
    }
    for (const char* c = characters; *c != 0; ++c) {
        // Without the cast, a byte above 127 could be a negative index where char is signed.
        characterClasses[static_cast<unsigned char>(*c)] |= bit;
    }
}

void ProgramLanguage::SetSingleClass(uint8_t bit, char character) {
    // Character 0 makes this an empty string, so SetClass only clears the bit and the class ends
    // up empty.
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

// Starts from the identity each time, so nothing of an earlier map remains. Pairs are taken until
// the shorter string ends, and a character repeated in the first string gets its last partner.
// Literals already stored are not folded again, so the map has to be set before lines are added.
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

// Destroys the procedure objects, so pointers obtained from GetProcedure become invalid. The line
// numbering and the byte budget start over, while character classes, case map and case sensitivity
// are kept.
void ProgramLanguage::ClearSyntax() {
    linked = nullptr;
    own.Clear();
    procedures.clear();
    syntaxLineCount = 0;
    syntaxBytes = 0;
}

void ProgramLanguage::UseLinkedSyntax(const SyntaxTable& table) {
    ClearSyntax();
    linked = &table;
    // One empty place per rule is needed at once, because HasProcedure and GetProcedure index this
    // vector without a range check.
    procedures.resize(table.rules.size());
}

// Has to run before any write to the own tables: while a linked grammar is set, readers look there
// and would not see the change. Procedures already made keep their places, which relies on the
// copy having the same rule numbers.
void ProgramLanguage::TakeOwnCopy() {
    if (linked != nullptr) {
        own.Assign(*linked);
        linked = nullptr;
    }
}

uint32_t ProgramLanguage::GetLiteral(const char* text) {
    const TextString literal(text);
    // The bytes used never exceed the limit, so the subtraction cannot wrap below zero. A refused
    // text leaves a linked grammar uncopied, since the check comes first.
    if (static_cast<std::size_t>(literal.GetLength()) > kMaxSyntaxBytes - syntaxBytes) {
        throw ProgramLanguageException(msg::Get().programTooLarge.GetText(), 0, nullptr, nullptr);
    }
    // The length is charged even when the literal already exists.
    syntaxBytes += static_cast<std::size_t>(literal.GetLength());
    TakeOwnCopy();
    return LiteralOf(literal);
}

// Folding comes before the lookup, so with the default settings 'if' and 'IF' both become "IF" and
// share one index. Switching case sensitivity later leaves the stored texts as they are.
uint32_t ProgramLanguage::LiteralOf(const TextString& text) {
    TextString folded(text);
    if (FoldsCase()) {
        FoldCase(folded);
    }
    return own.AddLiteral(folded.GetView());
}

// The object goes into the rule's place, which then owns it, so later GetProcedure calls return
// the same one. If MakeAction gives null, the place stays empty and the next call tries again.
SemanticProcedure* ProgramLanguage::MakeProcedureOf(uint32_t rule) {
    procedures[rule] = MakeAction(RuleAt(rule).action);
    return procedures[rule].get();
}

std::unique_ptr<SemanticProcedure> ProgramLanguage::MakeAction(ActionClassId action) {
    return MakeOptionSetter(action);
}

// Reads one token of a BNF line and moves the cursor past it.
int ProgramLanguage::ReadSyntaxToken(const char*& cursor, BnfToken& token) {
    token.text.Clear();
    token.error.Clear();
    token.code = kBnfEnd;
    // A null line counts as an empty one, which lets AddRule ignore it.
    if (cursor == nullptr || *cursor == 0) {
        return token.code;
    }
    // Kept from before the spaces are skipped, so the missing-quote message shows the text
    // including them.
    const char* const callStart = cursor;
    // Only spaces separate tokens; a tab reaches the default case and is reported as an undefined
    // character.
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
            // The next quote ends the literal, with no escape form, so a literal cannot contain a
            // single quote.
            const char* const closing = std::strchr(cursor + 1, '\'');
            if (closing == nullptr) {
                token.code = kBnfError;
                token.error = ErrorWithRest(msg::Get().missingLiteralQuote, callStart);
            } else if (closing == cursor + 1) {
                token.code = kBnfError;
                token.error = msg::Get().emptySyntaxName.GetText();
            } else {
                token.code = kBnfLiteral;
                // Leaves out both quotes: for 'if' the closing quote is 3 characters after the
                // cursor, which gives a length of 2.
                token.text.AssignBytes(cursor + 1, static_cast<int32_t>(closing - cursor - 1));
                cursor = closing + 1;
            }
            break;
        }
        default:
            if (IsAsciiLetter(first)) {
                const char* end = cursor + 1;
                // An underscore is no part of a rule name: "my_rule" reads as "my", and the next
                // call reports the underscore.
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
    // Each form ends in ">", so none is a prefix of another and the order of the table does not
    // matter.
    for (const auto& form : kForms) {
        if (StartsWith(cursor, form.form)) {
            token.code = form.code;
            cursor += form.form.size();
            return;
        }
    }
    static constexpr std::string_view kLocal = "<local-";
    // For "<local-12>" the number is 12 and the cursor ends up behind the ">". Other characters
    // between the digits and the ">" are skipped.
    if (StartsWith(cursor, kLocal)) {
        token.code = kBnfLocalLabel;
        token.localNumber = ReadLocalNumber(cursor + kLocal.size());
        const char* const closing = std::strchr(cursor, '>');
        // With no ">" on the line the rest is consumed, and the next read reports the end.
        cursor = closing == nullptr ? cursor + std::strlen(cursor) : closing + 1;
        return;
    }
    token.code = kBnfError;
    token.error = msg::Get().illegalAngleElement.GetText();
}

void ProgramLanguage::AddSyntaxLine(const char* line,
                                    std::unique_ptr<SemanticProcedure> procedure) {
    AddRule(line, std::move(procedure), ActionClassId::NONE);
}

void ProgramLanguage::AddSyntaxLine(const char* line, ActionClassId action) {
    AddRule(line, nullptr, action);
}

// When a line throws, the lines before it stay in the store and those after it are not read.
void ProgramLanguage::AddSyntaxLines(std::span<const GrammarLine> lines) {
    for (const GrammarLine& line : lines) {
        AddSyntaxLine(line.text, line.action);
    }
}

// Reads "name ::=" itself and leaves the right-hand side to ReadLineElements. The procedure and
// the action are two ways of binding, and each public caller gives at most one of them.
void ProgramLanguage::AddRule(const char* line, std::unique_ptr<SemanticProcedure> procedure,
                              ActionClassId action) {
    const char* cursor = line;
    BnfToken token;
    const int first = ReadSyntaxToken(cursor, token);
    // Blank lines return before the counter moves, so they are not counted in error line numbers.
    if (first == kBnfEnd) {
        return;
    }
    // Counted before the checks, so that an error in this line carries this line's number.
    ++syntaxLineCount;
    const std::size_t length = std::strlen(line);
    if (length > kMaxSyntaxBytes - syntaxBytes) {
        throw LineError(msg::Get().programTooLarge.GetText(), line);
    }
    syntaxBytes += length;
    if (first != kBnfRuleName) {
        throw LineError(msg::Get().missingLeadingName.GetText(), line);
    }
    // Copied because the next read clears the token's text.
    const TextString name(token.text);
    if (ReadSyntaxToken(cursor, token) != kBnfDefinition) {
        throw LineError(msg::Get().missingAssignment.GetText(), line);
    }
    // Waits until the head of the line has been read, so a line that fails earlier leaves a linked
    // grammar in use.
    TakeOwnCopy();
    SyntaxDefinition rule;
    rule.name = own.AddText(name.GetView());
    // A rule refers to its alternatives as one unbroken run, which holds because they are appended
    // while this rule is the last one.
    rule.firstAlternative = static_cast<uint32_t>(own.alternatives.size());
    rule.action = action;
    own.rules.push_back(rule);
    // Added together with the rule, before the elements are read, so that both vectors have equal
    // length even when the rest of the line throws.
    procedures.push_back(std::move(procedure));
    ReadLineElements(line, cursor, token);
}

ProgramLanguageException ProgramLanguage::LineError(const TextString& message,
                                                    const char* line) const {
    return ProgramLanguageException(message, syntaxLineCount, line, nullptr);
}

// Reads the alternatives after "::=" into the rule added last.
void ProgramLanguage::ReadLineElements(const char* line, const char*& cursor, BnfToken& token) {
    // Opens an empty alternative at the current end of the elements; AddElement then lengthens it.
    const auto addAlternative = [this] {
        own.alternatives.push_back(
            SyntaxAlternative{static_cast<uint32_t>(own.elements.size()), 0, 0, 0});
        ++own.rules.back().alternativeCount;
    };
    // Even an empty right-hand side gives the rule one alternative, with no elements.
    addAlternative();
    std::size_t last = kNoElement;
    // Pending means that "[" was read and its first element has not come yet; inGroup stays true
    // until "]".
    bool groupPending = false;
    bool inGroup = false;
    const auto add = [&](SyntaxElement::Kind kind, uint8_t marks = 0, uint32_t operand = 0,
                         uint32_t name = 0) {
        last = own.elements.size();
        AddElement(SyntaxElement{kind, marks, 0, operand, name}, groupPending);
    };
    using Kind = SyntaxElement::Kind;
    for (;;) {
        switch (ReadSyntaxToken(cursor, token)) {
            case kBnfRuleName:
                // A rule may be mentioned before its own line is read, so only the name is kept
                // here and ResolveReferences fills in the target.
                add(Kind::Reference, 0, SyntaxElement::kUnresolved,
                    own.AddText(token.text.GetView()));
                break;
            case kBnfLiteral:
                add(Kind::Literal, 0, LiteralOf(token.text));
                break;
            case kBnfName:
                add(Kind::Name);
                break;
            case kBnfNumber:
                add(Kind::Number);
                break;
            case kBnfString:
                add(Kind::String);
                break;
            case kBnfLocalLabel:
                add(Kind::Label, 0, static_cast<uint32_t>(token.localNumber));
                break;
            case kBnfLabel:
                add(Kind::Label, SyntaxElement::kNamedLabel);
                break;
            case kBnfLevel:
                add(Kind::Level);
                break;
            case kBnfBar:
                addAlternative();
                // Otherwise a "]" right after the bar would mark an element of the previous
                // alternative.
                last = kNoElement;
                break;
            case kBnfGroupOpen:
                if (groupPending || inGroup) {
                    throw LineError(msg::Get().nestedOptional.GetText(), line);
                }
                groupPending = true;
                inGroup = true;
                break;
            case kBnfGroupClose:
                if (last != kNoElement) {
                    own.elements[last].marks |= SyntaxElement::kGroupEnd;
                }
                inGroup = false;
                break;
            case kBnfRepeat:
                // Outside brackets "..." repeats the whole alternative, inside them only the
                // group. In B [ ',' B ... ] the mark goes on the ',' element, which starts the
                // group.
                if (!inGroup) {
                    own.alternatives.back().repeated = 1;
                } else if (!MarkGroupRepeat()) {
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

// Appends the element to the alternative added last; the first element after "[" opens a group.
void ProgramLanguage::AddElement(SyntaxElement element, bool& groupPending) {
    // Clearing the flag here gives the start mark to the first element only.
    if (groupPending) {
        element.marks |= SyntaxElement::kGroupStart;
        groupPending = false;
    }
    own.elements.push_back(element);
    // The count describes the right elements only because the element just appended lies directly
    // behind the alternative's earlier ones.
    ++own.alternatives.back().elementCount;
}

// Marks the nearest group start of the alternative added last as repeated; false when there is
// none.
bool ProgramLanguage::MarkGroupRepeat() {
    const SyntaxAlternative& alternative = own.alternatives.back();
    // Walks backwards, comparing before it decrements, so an empty alternative ends the loop at
    // once and the unsigned index does not wrap.
    for (std::size_t index = alternative.firstElement + alternative.elementCount;
         index-- > alternative.firstElement;) {
        if (own.elements[index].IsGroupStart()) {
            own.elements[index].marks |= SyntaxElement::kGroupRepeat;
            return true;
        }
    }
    return false;
}

// The order matters. Merging renumbers rules, so references are resolved after it; resolving sets
// the use marks that CheckUse reads and the targets that the start sets follow. A step that throws
// leaves the later ones undone. More lines may be added after a link, followed by another call.
void ProgramLanguage::LinkSyntax() {
    TakeOwnCopy();
    ForgetLinks();
    MergeRules();
    ResolveReferences();
    CheckUse();
    ComputeStartSets();
}

// Drops what an earlier link computed, so that the store cannot translate until this link has
// succeeded.
void ProgramLanguage::ForgetLinks() {
    for (SyntaxDefinition& rule : own.rules) {
        rule.startSet = 0;
    }
    for (SyntaxAlternative& alternative : own.alternatives) {
        alternative.startSet = 0;
    }
    for (SyntaxElement& element : own.elements) {
        element.startSet = 0;
        // Rule numbers from an earlier link may be wrong once merging has moved rules, so each
        // reference goes back to its name.
        if (element.IsReference()) {
            element.operand = SyntaxElement::kUnresolved;
        }
    }
    own.ClearStartSets();
}

// Each rule is merged into the next rule of the same name: that rule takes its alternatives
// after its own and, when it has none, its procedure. A name written on several lines so ends
// as one rule at the place of its last line, the alternatives of the last line first.
void ProgramLanguage::MergeRules() {
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<SyntaxDefinition>& rules = own.rules;
    // A view into the own tables, usable until the kept vectors replace them near the end of this
    // method.
    const SyntaxTable syntax = own.View();
    const auto count = static_cast<uint32_t>(rules.size());
    std::vector<uint32_t> nextOfName(count, kNone);
    std::unordered_map<std::string_view, uint32_t> laterOfName;
    laterOfName.reserve(count);
    // Going backwards, the map holds the nearest later rule of each name. For rules A, B, A, A,
    // numbered 0 to 3, rule 2 gets next 3 and rule 0 gets next 2.
    for (uint32_t i = count; i-- > 0;) {
        const auto [later, inserted] = laterOfName.try_emplace(syntax.NameOf(rules[i]), i);
        if (!inserted) {
            nextOfName[i] = later->second;
            later->second = i;
        }
    }
    // A rule's alternatives, as a chain of the runs of the rules merged into it, its own first.
    std::vector<uint32_t> nextRun(count, kNone);
    // The tail of each rule's chain, so that a whole chain is joined on without walking it.
    std::vector<uint32_t> lastRun(count);
    std::iota(lastRun.begin(), lastRun.end(), 0u);
    std::vector<uint8_t> merged(count, 0);
    std::optional<ProgramLanguageException> failure;
    for (uint32_t i = 0; i < count && !failure; ++i) {
        const uint32_t target = nextOfName[i];
        if (target == kNone) {
            continue;
        }
        nextRun[lastRun[target]] = i;
        lastRun[target] = lastRun[i];
        if (!HasProcedure(target)) {
            procedures[target] = std::move(procedures[i]);
            rules[target].action = rules[i].action;
        } else if (HasProcedure(i)) {
            // Recorded and not thrown here: the tables are still compacted first, so rules,
            // alternatives and procedures match again when the exception leaves.
            failure.emplace(msg::Fill(msg::Get().moreThanOneProcedure, syntax.NameOf(rules[i])), 0,
                            nullptr, nullptr);
        }
        merged[i] = 1;
    }
    std::vector<SyntaxDefinition> keptRules;
    std::vector<SyntaxAlternative> keptAlternatives;
    std::vector<std::unique_ptr<SemanticProcedure>> keptProcedures;
    keptAlternatives.reserve(own.alternatives.size());
    for (uint32_t i = 0; i < count; ++i) {
        if (merged[i] != 0) {
            continue;
        }
        // Works on a copy, because the chains of other rules still need the original runs.
        SyntaxDefinition rule = rules[i];
        rule.firstAlternative = static_cast<uint32_t>(keptAlternatives.size());
        for (uint32_t run = i; run != kNone; run = nextRun[run]) {
            const auto alternatives = syntax.AlternativesOf(rules[run]);
            // Only the alternatives move; they refer to their elements by index, and the elements
            // stay where they are.
            keptAlternatives.insert(keptAlternatives.end(), alternatives.begin(),
                                    alternatives.end());
        }
        rule.alternativeCount =
            static_cast<uint32_t>(keptAlternatives.size()) - rule.firstAlternative;
        keptRules.push_back(rule);
        keptProcedures.push_back(std::move(procedures[i]));
    }
    rules = std::move(keptRules);
    own.alternatives = std::move(keptAlternatives);
    procedures = std::move(keptProcedures);
    if (failure) {
        throw *failure;
    }
}

void ProgramLanguage::ResolveReferences() {
    const SyntaxTable syntax = own.View();
    std::unordered_map<std::string_view, uint32_t> rulesByName;
    rulesByName.reserve(own.rules.size());
    for (uint32_t i = 0; i < own.rules.size(); ++i) {
        // Names are unique after merging, so each gets exactly one rule number.
        rulesByName.try_emplace(syntax.NameOf(own.rules[i]), i);
    }
    for (const SyntaxAlternative& alternative : syntax.alternatives) {
        for (uint32_t i = 0; i < alternative.elementCount; ++i) {
            SyntaxElement& element = own.elements[alternative.firstElement + i];
            if (!element.IsReference()) {
                continue;
            }
            const std::string_view name = syntax.TextAt(element.name);
            const auto target = rulesByName.find(name);
            if (target == rulesByName.end()) {
                throw ProgramLanguageException(msg::Fill(msg::Get().nameNotDefined, name), 0,
                                               nullptr, nullptr);
            }
            element.operand = target->second;
            // Any mention counts as use, including one in the rule itself; this does not test
            // whether the start rule can reach it.
            own.rules[target->second].used = 1;
        }
    }
}

void ProgramLanguage::CheckUse() const {
    const SyntaxTable syntax = own.View();
    // Rule 0 is the start rule and needs no mention, so the check begins at 1.
    for (std::size_t i = 1; i < syntax.rules.size(); ++i) {
        if (!syntax.rules[i].IsUsed()) {
            throw ProgramLanguageException(
                msg::Fill(msg::Get().nameNotUsed, syntax.NameOf(syntax.rules[i])), 0, nullptr,
                nullptr);
        }
    }
}

// Computes what every rule and every element can begin with. The translator tests this before
// each alternative and each optional group; a left-recursive rule would make that test endless,
// so it is reported here.
void ProgramLanguage::ComputeStartSets() {
    const auto ruleCount = static_cast<uint32_t>(own.rules.size());
    // Rounds up to whole 64-bit words: 64 literals need one word per rule, 65 need two.
    RuleStarts starts(ruleCount, (own.View().literals.size() + 63) / 64);
    for (uint32_t rule = 0; rule < ruleCount; ++rule) {
        ComputeRuleStart(rule, starts);
    }
    // The rule sets must be stored before the elements are visited, since a reference element
    // takes over the set number of its rule.
    for (uint32_t rule = 0; rule < ruleCount; ++rule) {
        own.rules[rule].startSet =
            own.AddStartSet(starts.tokenKinds[rule], 0, starts.LiteralsOf(rule));
    }
    for (SyntaxAlternative& alternative : own.alternatives) {
        // Elements after the first get a set too, because an optional group can begin in the
        // middle of an alternative.
        for (uint32_t i = 0; i < alternative.elementCount; ++i) {
            own.elements[alternative.firstElement + i].startSet = ElementStartSet(alternative, i);
        }
        // An empty alternative keeps the 0 that ForgetLinks gave it.
        if (alternative.elementCount != 0) {
            alternative.startSet = own.elements[alternative.firstElement].startSet;
        }
    }
}

// Goes depth first through the rules that can come first and merges their rows into this one. Each
// rule is computed once, whichever caller reaches it first.
void ProgramLanguage::ComputeRuleStart(uint32_t rule, RuleStarts& starts) {
    const SyntaxTable syntax = own.View();
    // With A ::= B 'x' and B ::= A 'y', computing A visits B, which asks for A while A is still
    // being visited, and the error names A.
    if (starts.states[rule] == RuleStarts::kVisiting) {
        throw ProgramLanguageException(
            msg::Fill(msg::Get().leftRecursive, syntax.NameOf(syntax.rules[rule])), 0, nullptr,
            nullptr);
    }
    if (starts.states[rule] == RuleStarts::kDone) {
        return;
    }
    starts.states[rule] = RuleStarts::kVisiting;
    const std::span<uint64_t> literals = starts.LiteralsOf(rule);
    for (const SyntaxAlternative& alternative : syntax.AlternativesOf(syntax.rules[rule])) {
        const auto elements = syntax.ElementsOf(alternative);
        const std::size_t first = SkipLevels(elements, 0);
        // An alternative that is empty or holds only levels adds nothing to the rule's start.
        if (first == elements.size()) {
            continue;
        }
        const SyntaxElement& element = elements[first];
        if (element.IsReference()) {
            const uint32_t target = element.GetTarget();
            // Has to finish before the target's row is read below, or the row would be incomplete.
            ComputeRuleStart(target, starts);
            starts.tokenKinds[rule] |= starts.tokenKinds[target];
            const std::span<const uint64_t> targetLiterals = starts.LiteralsOf(target);
            for (std::size_t word = 0; word < literals.size(); ++word) {
                literals[word] |= targetLiterals[word];
            }
        } else if (element.IsLiteralElement()) {
            // Literal 70 is bit 6 of word 1.
            literals[element.GetLiteral() / 64] |= uint64_t{1} << (element.GetLiteral() % 64);
        } else {
            starts.tokenKinds[rule] |= TokenKindsOf(element);
        }
    }
    starts.states[rule] = RuleStarts::kDone;
}

// What the element at the index can begin with. A level element consumes no input, so the
// element after it decides; a reference takes the set of its rule, which must be computed.
uint32_t ProgramLanguage::ElementStartSet(const SyntaxAlternative& alternative, std::size_t index) {
    const auto elements = own.View().ElementsOf(alternative);
    index = SkipLevels(elements, index);
    if (index == elements.size()) {
        // Nothing after this point consumes input, so there is no set to refer to.
        return 0;
    }
    const SyntaxElement& element = elements[index];
    if (element.IsReference()) {
        return own.rules[element.GetTarget()].startSet;
    }
    if (element.IsLiteralElement()) {
        // One word is enough for a single literal: literal 70 is passed as word offset 1 with bit
        // 6 set, not as a full row.
        const uint64_t bit = uint64_t{1} << (element.GetLiteral() % 64);
        return own.AddStartSet(0, element.GetLiteral() / 64, {&bit, 1});
    }
    return own.AddStartSet(TokenKindsOf(element), 0, {});
}

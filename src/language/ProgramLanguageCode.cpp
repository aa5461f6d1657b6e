#include "language/ProgramLanguageCode.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <utility>

#include "foundation/DebugTracer.h"
#include "foundation/ParameterText.h"
#include "language/Action.h"
#include "language/LanguageMessages.h"

using msg = LanguageMessages;

namespace {

// Bounds the rules being parsed inside one another, so that a hostile script costs a bounded
// amount of memory and ends in an error rather than exhausting the machine.
constexpr std::size_t kMaxParseDepth = 100000;

constexpr const char* kTraceName = "ProgramLanguageCode";

// Index of the element after the group that begins at the index: after its first group end, or
// the end of the alternative when the group is not closed.
std::size_t IndexAfterGroup(std::span<const SyntaxElement> elements, std::size_t index) {
    for (; index < elements.size(); ++index) {
        if (elements[index].IsGroupEnd()) {
            return index + 1;
        }
    }
    return elements.size();
}

}  // namespace

// One alternative being parsed: where it stands and the level number of this parse.
struct ProgramLanguageCode::ParseFrame {
    uint32_t rule;
    std::span<const SyntaxElement> elements;
    // The alternative's start set, and whether it is parsed again while that accepts the
    // look-ahead.
    uint32_t startSet;
    bool repeated;
    int32_t levelNumber;
    // The element to handle next (while a referenced rule is parsed: the reference).
    std::size_t next = 0;
    // The start of the optional group being walked, or -1.
    int64_t groupStart = -1;
    // The line of the token the frame began at, and that token's literal (kNoLiteral when it
    // was none), which name a block whose closing word is missing.
    std::size_t beginLine = 0;
    uint32_t beginLiteral = kNoLiteral;
};

ProgramLanguageCode::ProgramLanguageCode(ProgramLanguage& language) : language(&language) {}

ProgramLanguageCode::~ProgramLanguageCode() = default;

void ProgramLanguageCode::AddSourceLine(int32_t lineNumber, const char* text,
                                        const char* sourceName) {
    const std::string_view name = sourceName == nullptr ? std::string_view() : sourceName;
    if (sourceNames.empty() || sourceNames.back().GetView() != name) {
        sourceNames.emplace_back(sourceName);
    }
    lines.push_back(
        SourceLine{TextString(text), lineNumber, static_cast<uint32_t>(sourceNames.size() - 1)});
}

VariableSymbol* ProgramLanguageCode::FindVariable(const char* name) const {
    std::string folded(name == nullptr ? "" : name);
    if (language->FoldsCase()) {
        language->FoldCase(folded);
    }
    const auto found = variablesByName.find(folded);
    return found == variablesByName.end() ? nullptr : found->second;
}

VariableSymbol* ProgramLanguageCode::FindOrCreateVariable(const char* name) {
    if (VariableSymbol* found = FindVariable(name)) {
        return found;
    }
    TextString folded(name);
    if (language->FoldsCase()) {
        language->FoldCase(folded);
    }
    auto* symbol = variables.AppendItem(std::make_unique<VariableSymbol>(folded));
    variablesByName.emplace(symbol->GetNameView(), symbol);
    return symbol;
}

int32_t ProgramLanguageCode::Execute(TextString& outMessage, int32_t stepLimit) {
    FRELK_TRACE(DebugTracer::kExecutor, kTraceName, "Execute(text,%p,%ld) - start",
                static_cast<void*>(language->GetEnvironment()), static_cast<long>(stepLimit));
    values.Clear();
    if (!translated) {
        std::lock_guard guard(stopLock);
        stopFlag.store(0);
        resultCode = 0;
        message.Clear();
        outMessage = msg::Get().notTranslated.GetText();
        return kFailedRun;
    }
    {
        std::lock_guard guard(stopLock);
        // A stop asked for before the run is kept, so that a cancel arriving between loading
        // and running is not lost.
        if (stopFlag.load() == 0) {
            resultCode = 0;
            message.Clear();
        }
    }
    runEnvironment = language->GetEnvironment();
    RunSteps(stepLimit);
    runEnvironment = nullptr;
    values.Clear();
    int32_t result = 0;
    {
        std::lock_guard guard(stopLock);
        outMessage = std::move(message);
        message.Clear();
        result = resultCode;
        stopFlag.store(0);
    }
    FRELK_TRACE(DebugTracer::kExecutor, kTraceName, "Execute() - return %ld",
                static_cast<long>(result));
    return result;
}

void ProgramLanguageCode::RunSteps(int32_t stepLimit) {
    jumpAddress = kNoJump;
    // The tracer is switched on before any run starts.
    // A run without an environment runs watched, where each action stops it with its message.
    if (stepLimit > 0 || runEnvironment == nullptr ||
        DebugTracer::Process().IsTraceActive(DebugTracer::kExecutor)) {
        RunWatched(stepLimit);
    } else {
        takingShortcuts = true;
        RunTakingShortcuts(*runEnvironment);
        takingShortcuts = false;
    }
    runningElement = nullptr;
}

void ProgramLanguageCode::RunWatched(int32_t stepLimit) {
    int64_t stepCount = 0;
    std::size_t current = 0;
    while (current < elements.size() && stopFlag.load(std::memory_order_acquire) == 0) {
        const ProgramElement& element = elements[current];
        runningElement = &element;
        FRELK_TRACE(DebugTracer::kExecutor, kTraceName,
                    "Execute() - next elm: %p %s, operation=%p, jump_address=%p",
                    static_cast<const void*>(&element), element.GetProcedureName().GetText(),
                    static_cast<void*>(element.GetOperation()),
                    static_cast<const void*>(ElementAt(jumpAddress)));
        RunStep(element, element.GetKind());
        if (jumpAddress != kNoJump) {
            current = static_cast<std::size_t>(jumpAddress);
            jumpAddress = kNoJump;
        } else {
            ++current;
        }
        if (stepLimit > 0) {
            ++stepCount;
            FRELK_TRACE(DebugTracer::kExecutor, kTraceName, "Execute() - loop counter: %ld",
                        static_cast<long>(stepCount));
            if (stepCount > stepLimit) {
                TextString limit;
                limit.AppendNumber(stepLimit);
                StopProgram(kFailedRun, msg::Fill(msg::Get().stepLimitExceeded, limit.GetView()));
                break;
            }
        }
    }
}

void ProgramLanguageCode::RunTakingShortcuts(ActionEnvironment& environment) {
    const ProgramElement* const steps = elements.data();
    const auto count = static_cast<int32_t>(elements.size());
    int32_t current = 0;
    while (current < count && stopFlag.load(std::memory_order_acquire) == 0) {
        const ProgramElement* element = &steps[current];
        runningElement = element;
        switch (element->GetShortcut()) {
            case ProgramElement::Kind::kAction:
                static_cast<Action&>(*element->GetOperation()).Run(*this, values, environment);
                break;
            case ProgramElement::Kind::kNumberOperands:
                element = RunNumberOperands(*element);
                break;
            default:
                RunStep(*element, element->GetShortcut());
                break;
        }
        if (jumpAddress == kNoJump) {
            current = element->GetNext();
            continue;
        }
        current = jumpAddress;
        jumpAddress = kNoJump;
        // A jump that lands on a step that does nothing goes on where that step would.
        if (current < count && steps[current].GetShortcut() == ProgramElement::Kind::kLabel) {
            current = steps[current].GetNext();
        }
    }
}

namespace {

// The number the value of the push keeps, read where the push would take it from: false when
// it keeps none (a variable that is not set, or not set to a whole number's digits).
bool KeptNumberOf(const ProgramElement& push, double& number) {
    if (push.GetPlainShortcut() == ProgramElement::Kind::kPushNumberLiteral) {
        number = static_cast<const PushConstantOperation&>(*push.GetOperation()).GetNumber();
        return true;
    }
    const ProgramValue* variable =
        static_cast<const PushVariableOperation&>(*push.GetOperation()).GetSymbol()->GetVariable();
    if (variable == nullptr || !variable->HasNumber()) {
        return false;
    }
    number = variable->GetNumber();
    return true;
}

}  // namespace

// Returns the step whose following step is next: the operator's when it ran on the numbers,
// else the left operand's, taken on its own.
inline const ProgramElement* ProgramLanguageCode::RunNumberOperands(const ProgramElement& left) {
    const ProgramElement& right = elements[static_cast<std::size_t>(left.GetNext())];
    double leftNumber = 0;
    double rightNumber = 0;
    if (!KeptNumberOf(left, leftNumber) || !KeptNumberOf(right, rightNumber)) {
        RunStep(left, left.GetPlainShortcut());
        return &left;
    }
    const ProgramElement& operation = elements[static_cast<std::size_t>(right.GetNext())];
    runningElement = &operation;
    static_cast<Action&>(*operation.GetOperation())
        .RunOnNumbers(*this, values, leftNumber, rightNumber);
    return &operation;
}

inline void ProgramLanguageCode::RunStep(const ProgramElement& element, ProgramElement::Kind kind) {
    SemanticProcedure* operation = element.GetOperation();
    switch (kind) {
        case ProgramElement::Kind::kLabel:
            break;
        case ProgramElement::Kind::kPushConstant: {
            const auto& push = static_cast<const PushConstantOperation&>(*operation);
            push.Fill(PushPlainValue(push.GetType()));
            break;
        }
        case ProgramElement::Kind::kPushVariable:
            PushPlainValue(ProgramValue::kReference)
                .SetSymbol(static_cast<const PushVariableOperation&>(*operation).GetSymbol());
            break;
        case ProgramElement::Kind::kPushNumberLiteral:
            static_cast<const PushConstantOperation&>(*operation)
                .Fill(PushPlainValue(ProgramValue::kText));
            break;
        case ProgramElement::Kind::kNumberOperands:
            RunStep(element, element.GetPlainShortcut());
            break;
        case ProgramElement::Kind::kProcedure:
        case ProgramElement::Kind::kBuiltIn:
        case ProgramElement::Kind::kAction:
            if (operation != nullptr) {
                operation->Execute(*this);
            }
            break;
    }
}

void ProgramLanguageCode::StopProgram(int32_t code, const char* text) {
    std::lock_guard guard(stopLock);
    if (stopFlag.load(std::memory_order_relaxed) != 0) {
        return;
    }
    message = text;
    resultCode = code;
    stopFlag.store(1, std::memory_order_release);
}

bool ProgramLanguageCode::JumpToProcedure(const VariableSymbol* symbol) {
    if (symbol == nullptr) {
        return false;
    }
    jumpAddress = symbol->GetProcedureLabel();
    return jumpAddress != kNoJump;
}

bool ProgramLanguageCode::JumpToProcedureByName(const char* name) {
    return JumpToProcedure(FindVariable(name));
}

ProgramLanguageException ProgramLanguageCode::Error(const TextString& message) const {
    if (lines.empty()) {
        return ProgramLanguageException(message, 0, nullptr, nullptr);
    }
    // The end of input counts as a token of the last line.
    const SourceLine& line = lines[std::min(tokenLine, lines.size() - 1)];
    return ProgramLanguageException(message, line.lineNumber, line.text.GetText(),
                                    sourceNames[line.sourceName].GetText());
}

void ProgramLanguageCode::Translate() {
    ResetTranslation();
    // Scripts translate to fewer steps than they have bytes; room for that many is reserved
    // at once, so that the steps are not copied as they grow. The pages of the room that stay
    // unused are never touched.
    std::size_t sourceBytes = 0;
    for (const SourceLine& line : lines) {
        sourceBytes += static_cast<std::size_t>(line.text.GetLength()) + 1;
    }
    elements.reserve(sourceBytes / 2 + 1);
    Advance();
    if (lookahead.kind != kEndToken) {
        if (syntax.rules.empty()) {
            throw Error(msg::Get().noSyntax);
        }
        Parse(0);
        if (lookahead.kind != kEndToken) {
            throw Error(msg::Get().syntaxError);
        }
    }
    FinishTranslation();
}

void ProgramLanguageCode::ResetTranslation() {
    syntax = language->GetSyntax();
    translated = false;
    levelCounter = 0;
    pendingLevelPush = -1;
    pushedBackCharacter = 0;
    EnterLine(0);
    tokenLine = 0;
    frames.clear();
    elements.clear();
    constantPushes.clear();
    variablePushes.clear();
    variablePushOf.clear();
    labels.clear();
    localLabels.Clear();
    variablesByName.clear();
    variables.Clear();
}

void ProgramLanguageCode::FinishTranslation() {
    PlanShortcuts();
    lines.clear();
    sourceNames.clear();
    EnterLine(0);
    lookahead.text.Clear();
    translated = true;
}

// Every step goes on to the following one that does something: labels, and the pushes of level
// numbers that their procedures take through their steps, do nothing in such a run. A number
// constant that a number literal's procedure turns into a text at once pushes that text itself
// and goes on past the procedure. Only labels are jump targets, so no jump lands between the two.
void ProgramLanguageCode::PlanShortcuts() {
    const auto count = static_cast<int32_t>(elements.size());
    // The first step that does something after the index, and after the index plus one.
    int32_t runnableAfter = count;
    int32_t runnableAfterNext = count;
    for (int32_t index = count - 1; index >= 0; --index) {
        ProgramElement& element = elements[static_cast<std::size_t>(index)];
        const int32_t after = runnableAfter;
        const int32_t afterNext = runnableAfterNext;
        runnableAfterNext = runnableAfter;
        if (element.IsLabel() || element.IsLevelCarried()) {
            element.SetShortcut(ProgramElement::Kind::kLabel, after);
            continue;
        }
        runnableAfter = index;
        const bool action = element.GetKind() == ProgramElement::Kind::kProcedure &&
                            dynamic_cast<Action*>(element.GetOperation()) != nullptr;
        element.SetShortcut(action ? ProgramElement::Kind::kAction : element.GetKind(), after);
        if (element.GetKind() != ProgramElement::Kind::kPushConstant || index + 1 == count) {
            continue;
        }
        const auto& push = static_cast<const PushConstantOperation&>(*element.GetOperation());
        const SemanticProcedure* following =
            elements[static_cast<std::size_t>(index) + 1].GetOperation();
        if (push.HasNumber() && following != nullptr &&
            following->GetRole() == SemanticProcedure::Role::kNumberLiteral) {
            element.SetShortcut(ProgramElement::Kind::kPushNumberLiteral, afterNext);
        }
    }
    for (int32_t index = 0; index < count; ++index) {
        PlanNumberOperands(index);
    }
}

namespace {

// A push whose value may keep a number: a variable's, or a whole number literal's.
bool IsNumberOperandPush(const ProgramElement& step) {
    return step.GetShortcut() == ProgramElement::Kind::kPushVariable ||
           step.GetShortcut() == ProgramElement::Kind::kPushNumberLiteral;
}

}  // namespace

// The push of an operator's left operand takes both operands (kNumberOperands) when the push of
// its right operand follows it, and the operator of two numbers after that. A jump to a label
// between them still takes the steps after the label one by one.
void ProgramLanguageCode::PlanNumberOperands(int32_t left) {
    const auto count = static_cast<int32_t>(elements.size());
    ProgramElement& leftPush = elements[static_cast<std::size_t>(left)];
    const int32_t right = leftPush.GetNext();
    if (!IsNumberOperandPush(leftPush) || right >= count ||
        !IsNumberOperandPush(elements[static_cast<std::size_t>(right)])) {
        return;
    }
    const int32_t operatorStep = elements[static_cast<std::size_t>(right)].GetNext();
    if (operatorStep >= count) {
        return;
    }
    const ProgramElement& operation = elements[static_cast<std::size_t>(operatorStep)];
    if (operation.GetShortcut() == ProgramElement::Kind::kAction &&
        static_cast<const Action&>(*operation.GetOperation()).TakesNumbers()) {
        leftPush.TakeOperandsOfNumbers();
    }
}

// Character reader: the lines read as one stream in which every line end is one blank.
// Returns 0 at the end of input.
char ProgramLanguageCode::ReadSourceCharacter() {
    if (pushedBackCharacter != 0) {
        const char character = pushedBackCharacter;
        pushedBackCharacter = 0;
        return character;
    }
    if (lineText == nullptr) {
        return 0;
    }
    if (column < lineLength) {
        return lineText[column++];
    }
    EnterLine(currentLine + 1);
    return ' ';
}

void ProgramLanguageCode::EnterLine(std::size_t index) {
    currentLine = index;
    column = 0;
    if (index < lines.size()) {
        lineText = lines[index].text.GetText();
        lineLength = lines[index].text.GetLength();
    } else {
        lineText = nullptr;
        lineLength = 0;
    }
}

void ProgramLanguageCode::ReadToken(ScriptToken& token) {
    token.literal = kNoLiteral;
    char first = ReadSourceCharacter();
    while (first == ' ') {
        first = ReadSourceCharacter();
    }
    // The reader is still in the line of the token's first character: only the blank of a
    // line end moves it on.
    tokenLine = currentLine;
    token.text.Clear();
    if (first == 0) {
        token.kind = kEndToken;
        return;
    }
    const uint8_t characterClass = language->GetCharacterClass(first);
    bool word = true;
    if ((characterClass & ProgramLanguage::kFirstQuote) != 0) {
        ReadQuotedText(first, token.text);
    } else if ((characterClass & ProgramLanguage::kSecondQuote) != 0) {
        ReadQuotedText(first, token.text);
        token.kind = kStringToken;
        return;
    } else if ((characterClass & ProgramLanguage::kNumberStart) != 0) {
        ReadNumber(first, token.text);
        token.kind = kNumberToken;
        return;
    } else if ((characterClass & ProgramLanguage::kIdentifierStart) != 0) {
        ReadIdentifier(first, token.text);
    } else {
        ReadSymbol(first, token.text);
        word = false;
    }
    if (language->FoldsCase()) {
        language->FoldCase(token.text);
    }
    token.literal = syntax.FindLiteral(token.text.GetView());
    if (token.literal != kNoLiteral) {
        token.kind = kLiteralToken;
    } else if (word) {
        token.kind = kNameToken;
    } else {
        // The character itself is named: a character that begins no literal leaves no text.
        throw Error(msg::Fill(msg::Get().illegalCharacter, std::string_view(&first, 1)));
    }
}

// Reads up to the closing quote; a doubled quote stands for one.
void ProgramLanguageCode::ReadQuotedText(char quote, TextString& text) {
    for (;;) {
        TakeLineRun(text, [quote](char character) { return character != quote; });
        const char character = ReadSourceCharacter();
        if (character == 0) {
            throw Error(msg::Get().missingEndingQuote);
        }
        if (character == quote) {
            const char following = ReadSourceCharacter();
            if (following != quote) {
                pushedBackCharacter = following;
                return;
            }
        }
        text.AppendChar(character);
    }
}

void ProgramLanguageCode::ReadNumber(char first, TextString& text) {
    text.AppendChar(first);
    bool hasDecimalPoint = false;
    for (;;) {
        const char character = ReadSourceCharacter();
        if (character == 0) {
            return;
        }
        const uint8_t characterClass = language->GetCharacterClass(character);
        if ((characterClass & ProgramLanguage::kNumberPart) != 0) {
            text.AppendChar(character);
        } else if ((characterClass & ProgramLanguage::kDecimalPoint) != 0) {
            if (hasDecimalPoint) {
                throw Error(msg::Get().secondDecimalPoint);
            }
            hasDecimalPoint = true;
            text.AppendChar(character);
        } else {
            pushedBackCharacter = character;
            return;
        }
    }
}

void ProgramLanguageCode::ReadIdentifier(char first, TextString& text) {
    text.AppendChar(first);
    TakeLineRun(text, [this](char character) {
        return (language->GetCharacterClass(character) & ProgramLanguage::kIdentifierPart) != 0;
    });
    for (;;) {
        const char character = ReadSourceCharacter();
        if ((language->GetCharacterClass(character) & ProgramLanguage::kIdentifierPart) == 0) {
            pushedBackCharacter = character;
            return;
        }
        text.AppendChar(character);
    }
}

// The longest run of characters that begins some literal. Whether it is a literal itself is
// decided by the caller's lookup.
void ProgramLanguageCode::ReadSymbol(char first, TextString& text) {
    text.AppendChar(first);
    while (syntax.IsLiteralPrefix(text.GetView())) {
        const char character = ReadSourceCharacter();
        if (character == 0) {
            return;
        }
        text.AppendChar(character);
    }
    pushedBackCharacter = text.GetLastChar();
    text.DeleteRight(1);
}

// Parses the start rule. Rules referenced inside one another are kept on an explicit stack of
// frames rather than the call stack, so nesting depth is limited by kMaxParseDepth alone.
void ProgramLanguageCode::Parse(uint32_t startRule) {
    ParseDefinition(startRule);
    while (!frames.empty()) {
        if (!ParseAlternative(frames.back())) {
            continue;
        }
        const uint32_t rule = frames.back().rule;
        frames.pop_back();
        if (SemanticProcedure* procedure = language->GetProcedure(rule)) {
            const int32_t step = AppendElement(procedure, false);
            if (procedure->TakesLevel()) {
                CarryLevelTo(step);
            }
        }
        if (!frames.empty()) {
            FinishElement(frames.back());
        }
    }
}

// Begins parsing the rule: chooses its first alternative that can begin with the look-ahead and
// puts a frame for it, under a new level number, on the stack.
void ProgramLanguageCode::ParseDefinition(uint32_t rule) {
    if (rule >= syntax.rules.size()) {
        throw Error(msg::Get().syntaxError);
    }
    const SyntaxAlternative* chosen = nullptr;
    for (const SyntaxAlternative& alternative : syntax.AlternativesOf(syntax.rules[rule])) {
        if (CanStartWithLookahead(alternative.startSet)) {
            chosen = &alternative;
            break;
        }
    }
    if (chosen == nullptr) {
        // A body of statements that cannot begin, or the word or rule that ends one.
        const bool body = !frames.empty() && IsRepeatedRule(rule);
        const TextString unclosed =
            UnclosedBlockMessage(body ? ClosingLiteral(frames.back()) : LeadingLiteral(rule),
                                 body || MayBeginWithBody(rule));
        throw Error(unclosed.IsNotEmpty() ? unclosed : msg::Get().syntaxError.GetText());
    }
    if (frames.size() >= kMaxParseDepth) {
        throw Error(msg::Get().nestingTooDeep);
    }
    if (levelCounter == INT32_MAX) {
        throw Error(msg::Get().programTooLarge);
    }
    frames.push_back(ParseFrame{rule, syntax.ElementsOf(*chosen), chosen->startSet,
                                chosen->IsRepeated(), ++levelCounter});
    frames.back().beginLine = tokenLine;
    frames.back().beginLiteral = lookahead.kind == kLiteralToken ? lookahead.literal : kNoLiteral;
}

namespace {

// Level numbers and local labels are steps of the program, not words of the script.
bool TakesNoToken(const SyntaxElement& element) {
    return element.GetKind() == SyntaxElement::Kind::Level ||
           (element.GetKind() == SyntaxElement::Kind::Label && !element.IsNamedLabel());
}

}  // namespace

bool ProgramLanguageCode::IsRepeatedRule(uint32_t rule) const {
    const std::span<const SyntaxAlternative> alternatives =
        syntax.AlternativesOf(syntax.rules[rule]);
    return std::any_of(
        alternatives.begin(), alternatives.end(),
        [](const SyntaxAlternative& alternative) { return alternative.IsRepeated(); });
}

// Whether an alternative of the rule begins with a body of statements (DO's "program 'END'").
bool ProgramLanguageCode::MayBeginWithBody(uint32_t rule) const {
    for (const SyntaxAlternative& alternative : syntax.AlternativesOf(syntax.rules[rule])) {
        const std::span<const SyntaxElement> elements = syntax.ElementsOf(alternative);
        const auto first = std::find_if_not(elements.begin(), elements.end(), TakesNoToken);
        if (first != elements.end() && first->IsReference() && IsRepeatedRule(first->GetTarget())) {
            return true;
        }
    }
    return false;
}

// The literal the rule's first alternative begins with; kNoLiteral when it begins otherwise.
uint32_t ProgramLanguageCode::LeadingLiteral(uint32_t rule) const {
    if (rule >= syntax.rules.size()) {
        return kNoLiteral;
    }
    const std::span<const SyntaxAlternative> alternatives =
        syntax.AlternativesOf(syntax.rules[rule]);
    if (alternatives.empty()) {
        return kNoLiteral;
    }
    for (const SyntaxElement& element : syntax.ElementsOf(alternatives.front())) {
        if (!TakesNoToken(element)) {
            return element.GetKind() == SyntaxElement::Kind::Literal ? element.GetLiteral()
                                                                     : kNoLiteral;
        }
    }
    return kNoLiteral;
}

// Whether the element before the one at the index, words of the script counted, is a body of
// statements: a reference to a repeated rule.
bool ProgramLanguageCode::FollowsBody(std::span<const SyntaxElement> elements,
                                      std::size_t index) const {
    while (index > 0) {
        const SyntaxElement& element = elements[--index];
        if (!TakesNoToken(element)) {
            return element.IsReference() && IsRepeatedRule(element.GetTarget());
        }
    }
    return false;
}

// The literal that closes the frame's body while the frame parses it: the word after the body.
uint32_t ProgramLanguageCode::ClosingLiteral(const ParseFrame& frame) const {
    if (frame.next >= frame.elements.size() || !frame.elements[frame.next].IsReference() ||
        !IsRepeatedRule(frame.elements[frame.next].GetTarget())) {
        return kNoLiteral;
    }
    for (std::size_t index = frame.next + 1; index < frame.elements.size(); ++index) {
        const SyntaxElement& element = frame.elements[index];
        if (!TakesNoToken(element)) {
            return element.IsReference() ? LeadingLiteral(element.GetTarget())
                   : element.GetKind() == SyntaxElement::Kind::Literal ? element.GetLiteral()
                                                                       : kNoLiteral;
        }
    }
    return kNoLiteral;
}

// A block (FOR, WHILE, DO, PROC and any other whose statements end at a word) whose closing word
// is missing: the frame on top stands at its statements (atBody) or after them, where that word
// is expected, and the translation met the end of the script or the closing word of a block
// around it. The message names the word, the block's first word and its line; empty when the
// stop is no such case.
TextString ProgramLanguageCode::UnclosedBlockMessage(uint32_t closing, bool atBody) const {
    if (frames.empty() || closing == kNoLiteral ||
        !(atBody || FollowsBody(frames.back().elements, frames.back().next))) {
        return {};
    }
    // The block's first word began the frame: a frame that begins with a body of statements
    // (DO's) began at the body's first word, one that begins with a name (PROC's) at no word.
    const auto opener = std::find_if(frames.rbegin(), frames.rend(), [this](const ParseFrame& f) {
        const auto first = std::find_if_not(f.elements.begin(), f.elements.end(), TakesNoToken);
        return f.beginLiteral != kNoLiteral &&
               !(first != f.elements.end() && first->IsReference() &&
                 IsRepeatedRule(first->GetTarget()));
    });
    if (opener == frames.rend()) {
        return {};
    }
    if (lookahead.kind != kEndToken) {
        const bool closesOuterBlock =
            lookahead.kind == kLiteralToken &&
            std::any_of(std::next(opener), frames.rend(), [this](const ParseFrame& f) {
                return ClosingLiteral(f) == lookahead.literal;
            });
        if (!closesOuterBlock) {
            return {};
        }
    }
    const SourceLine& line = lines[std::min(opener->beginLine, lines.size() - 1)];
    std::string where = std::to_string(line.lineNumber);
    const SourceLine& stop = lines[std::min(tokenLine, lines.size() - 1)];
    if (line.sourceName != stop.sourceName) {
        where += " of ";
        where += sourceNames[line.sourceName].GetText();
    }
    ParameterText text(msg::Get().unclosedBlock.GetText().GetText());
    return text.FillParameters(std::string(syntax.LiteralText(closing)).c_str(),
                               std::string(syntax.LiteralText(opener->beginLiteral)).c_str(),
                               where.c_str());
}

// Walks the frame's elements from where it stands. Returns false when it stopped at a reference
// to parse the referenced rule first (a new frame is on the stack), true when the alternative
// is done.
bool ProgramLanguageCode::ParseAlternative(ParseFrame& frame) {
    const std::span<const SyntaxElement> alternativeElements = frame.elements;
    for (;;) {
        while (frame.next < alternativeElements.size()) {
            const SyntaxElement& element = alternativeElements[frame.next];
            if (element.IsGroupStart()) {
                if (!CanStartWithLookahead(element.startSet)) {
                    frame.next = IndexAfterGroup(alternativeElements, frame.next);
                    continue;
                }
                frame.groupStart = static_cast<int64_t>(frame.next);
            }
            if (element.IsReference()) {
                ParseDefinition(element.GetTarget());
                return false;
            }
            TranslateElement(element, frame.levelNumber);
            FinishElement(frame);
        }
        if (!frame.repeated || !CanStartWithLookahead(frame.startSet)) {
            return true;
        }
        frame.next = 0;
    }
}

// Moves past the element just handled. An optional group is entered again as long as its first
// element can begin with the look-ahead.
void ProgramLanguageCode::FinishElement(ParseFrame& frame) const {
    const std::span<const SyntaxElement> alternativeElements = frame.elements;
    if (alternativeElements[frame.next].IsGroupEnd() && frame.groupStart >= 0) {
        const auto start = static_cast<std::size_t>(frame.groupStart);
        frame.groupStart = -1;
        if (CanStartWithLookahead(alternativeElements[start].startSet)) {
            frame.next = start;
            return;
        }
    }
    ++frame.next;
}

void ProgramLanguageCode::TranslateElement(const SyntaxElement& element, int32_t levelNumber) {
    switch (element.GetKind()) {
        case SyntaxElement::Kind::Label: {
            if (element.IsNamedLabel()) {
                VariableSymbol* symbol = ExpectName(msg::Get().missingLabelName);
                symbol->SetProcedureLabel(AppendElement(&labels.emplace_back(symbol), true, true));
                Advance();
            } else {
                const int32_t index = AppendElement(
                    &labels.emplace_back(element.GetLocalNumber(), levelNumber), true, true);
                localLabels.Set(levelNumber, element.GetLocalNumber(), index);
            }
            break;
        }
        case SyntaxElement::Kind::Level: {
            TextString number;
            number.AppendNumber(levelNumber);
            pendingLevelPush = AppendConstantPush(ProgramValue::kNumber, std::move(number));
            pendingLevelNumber = levelNumber;
            break;
        }
        case SyntaxElement::Kind::Name:
            AppendStep(ProgramElement(VariablePushOf(ExpectName(msg::Get().missingVariableName)),
                                      ProgramElement::Kind::kPushVariable));
            Advance();
            break;
        case SyntaxElement::Kind::Number:
        case SyntaxElement::Kind::String: {
            const bool number = element.IsNumberElement();
            if (lookahead.kind != (number ? kNumberToken : kStringToken)) {
                throw Error(number ? msg::Get().missingNumber : msg::Get().missingString);
            }
            AppendConstantPush(number ? ProgramValue::kNumber : ProgramValue::kText,
                               lookahead.text);
            Advance();
            break;
        }
        case SyntaxElement::Kind::Literal: {
            const uint32_t literal = element.GetLiteral();
            if (lookahead.kind != kLiteralToken || lookahead.literal != literal) {
                const TextString unclosed = UnclosedBlockMessage(literal, false);
                throw Error(unclosed.IsNotEmpty() ? unclosed
                                                  : msg::Fill(msg::Get().missingOperator,
                                                              syntax.LiteralText(literal)));
            }
            Advance();
            break;
        }
        case SyntaxElement::Kind::Reference:
            break;
    }
}

// The symbol of the name token in the look-ahead; the message when there is none.
VariableSymbol* ProgramLanguageCode::ExpectName(const NationalText& missingMessage) {
    if (lookahead.kind != kNameToken) {
        throw Error(missingMessage);
    }
    return FindOrCreateVariable(lookahead.text.GetText());
}

// A procedure that takes its statement's level number, and nothing else that lies on the stack
// below its operands, takes the one pushed last: between a statement's level number and its
// procedure the grammar places only expressions and names, which push no level number.
void ProgramLanguageCode::CarryLevelTo(int32_t step) {
    if (pendingLevelPush < 0) {
        return;
    }
    elements[static_cast<std::size_t>(pendingLevelPush)].CarryLevelAway();
    elements[static_cast<std::size_t>(step)].CarryLevel(pendingLevelNumber);
    pendingLevelPush = -1;
}

int32_t ProgramLanguageCode::AppendStep(const ProgramElement& element) {
    if (elements.size() >= static_cast<std::size_t>(INT32_MAX)) {
        throw Error(msg::Get().programTooLarge);
    }
    elements.push_back(element);
    return static_cast<int32_t>(elements.size() - 1);
}

// Every mention of a variable pushes it alike, so its mentions share one operation.
PushVariableOperation* ProgramLanguageCode::VariablePushOf(VariableSymbol* symbol) {
    PushVariableOperation*& push = variablePushOf[symbol];
    if (push == nullptr) {
        push = &variablePushes.emplace_back(symbol);
    }
    return push;
}

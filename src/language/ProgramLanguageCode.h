#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/LinkedList.h"
#include "foundation/NationalText.h"
#include "foundation/TextString.h"
#include "language/LabelOperation.h"
#include "language/LocalLabelTable.h"
#include "language/ProgramElement.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageException.h"
#include "language/ProgramValue.h"
#include "language/ProgramValueStack.h"
#include "language/PushConstantOperation.h"
#include "language/PushVariableOperation.h"
#include "language/ScriptToken.h"
#include "language/SourceLine.h"
#include "language/VariableSymbol.h"

// A translated program. Script lines are added and translated once against a linked grammar
// store: the scanner cuts them into tokens, the translator parses the tokens top-down with one
// token of look-ahead and appends the program's operations in postfix order, so that a rule's
// procedure runs after everything its elements produced.
//
// The steps are kept contiguously and every local label is resolved to a step index, so that a
// jump costs one hash lookup. The executor runs labels and pushes in place and every other
// operation through its virtual Execute.
//
// A translated program runs its steps from the first to the last, following the jumps its
// operations ask for, until it runs past its end or a stop is requested. The executor keeps no
// call stack: a procedure call is a jump to the procedure's label, and the return is a jump to a
// local label that the caller keeps.
class ProgramLanguageCode {
public:
    // Result of a run that could not start or went on too long.
    static constexpr int32_t kFailedRun = 999;

    // The store must outlive the program: the program runs the procedures the store owns.
    explicit ProgramLanguageCode(ProgramLanguage& language);
    ProgramLanguageCode(const ProgramLanguageCode&) = delete;
    ProgramLanguageCode& operator=(const ProgramLanguageCode&) = delete;
    virtual ~ProgramLanguageCode();

    ProgramLanguage& GetLanguage() const { return *language; }

    // A null source name leaves the line's source name empty.
    void AddSourceLine(int32_t lineNumber, const char* text, const char* sourceName);
    // Translates all source lines; throws ProgramLanguageException at the first error. On
    // success the source lines are gone and the program is marked translated.
    void Translate();
    bool IsTranslated() const { return translated; }

    // The symbol of the name (folded first when the store folds), or null.
    VariableSymbol* FindVariable(const char* name) const;
    VariableSymbol* FindOrCreateVariable(const char* name);
    // The variable symbols in order of first mention (items of type VariableSymbol).
    const LinkedList& GetVariables() const { return variables; }

    const std::vector<ProgramElement>& GetElements() const { return elements; }
    // Index of the step of the local label with these numbers (of two, the later one), or -1.
    int32_t FindLocalLabel(int32_t levelNumber, int32_t localNumber) const {
        return localLabels.Find(levelNumber, localNumber);
    }

    // The value stack (see ProgramValueStack).
    ProgramValueStack& GetValueStack() { return values; }
    void PushValue(std::unique_ptr<ProgramValue> value) { values.Push(std::move(value)); }
    std::unique_ptr<ProgramValue> PopValue() { return values.Pop(); }
    ProgramValue& PushPlainValue(int32_t type) { return values.PushPlain(type); }
    ProgramValue* PopInPlace() { return values.PopInPlace(); }
    ProgramValue* PeekValue(std::size_t belowTop) const { return values.Peek(belowTop); }

    // Runs the program on the calling thread and returns its result code: 0 when it ran past
    // its last step, the code of the last StopProgram when one stopped it, kFailedRun when it is
    // not translated or ran more steps than the limit (0: no limit). The message receives the
    // stop's text, or the reason of the failure. A stop requested before the run ends it before
    // its first step. The value stack is empty at the start and at the end of every run.
    int32_t Execute(TextString& message, int32_t stepLimit);
    // Asks the running program to stop once the operation that is running finishes. Any thread
    // may ask, the running operations included; of several requests the first one's code and
    // message are returned, so that an operation that fails because of a stop (a wait or a
    // window the stop ended) leaves the stop its reason.
    void StopProgram(int32_t resultCode, const char* message);
    // The environment of the language, which the running operations work in; it is asked for
    // once per run.
    ActionEnvironment* GetEnvironment() const {
        return runEnvironment != nullptr ? runEnvironment : language->GetEnvironment();
    }

    // Each makes the step of its label the next to run and returns true; when there is no such
    // label it returns false and execution goes on with the next step. Only the running
    // operations jump.
    bool JumpToLabel(int32_t levelNumber, int32_t localNumber) {
        jumpAddress = FindLocalLabel(levelNumber, localNumber);
        return jumpAddress != kNoJump;
    }
    // A null symbol gives false and leaves a jump already asked for.
    bool JumpToProcedure(const VariableSymbol* symbol);
    bool JumpToProcedureByName(const char* name);
    // The operation of the step that follows the running one when it asks for no jump; null
    // at the end of the program or outside a run.
    const SemanticProcedure* GetFollowingOperation() const {
        const std::span<const ProgramElement> following = GetFollowingSteps();
        return following.empty() ? nullptr : following.front().GetOperation();
    }
    // The steps after the running one in program order (a run that takes shortcuts may take
    // some of them together); none when a jump is asked for, or outside a run.
    std::span<const ProgramElement> GetFollowingSteps() const {
        if (runningElement == nullptr || jumpAddress != kNoJump) {
            return {};
        }
        const auto following = static_cast<std::size_t>(runningElement - elements.data()) + 1;
        return std::span<const ProgramElement>(elements).subspan(following);
    }
    // The running operation did all that the step following it would do. A run that takes
    // shortcuts goes on past that step and true is returned; a run that counts or traces its
    // steps takes it as usual and false is returned.
    bool SkipFollowingStep() {
        const ProgramElement* following = GetFollowingShortcutStep();
        if (following == nullptr || following->GetOperation() == nullptr) {
            return false;
        }
        jumpAddress = static_cast<int32_t>(runningElement - elements.data()) + 2;
        return true;
    }
    // The level number that the running step carries to its operation in place of the push
    // of it (see ProgramElement::GetCarriedLevel); 0 when the operation is to pop it.
    int32_t GetCarriedLevel(const SemanticProcedure& operation) const {
        return takingShortcuts && runningElement->GetOperation() == &operation
                   ? runningElement->GetCarriedLevel()
                   : 0;
    }
    // The step after the running one in program order, in a run that takes shortcuts and asks
    // for no jump; null otherwise, and at the end of the program.
    const ProgramElement* GetFollowingShortcutStep() const {
        if (!takingShortcuts || jumpAddress != kNoJump || runningElement == nullptr ||
            runningElement + 1 == elements.data() + elements.size()) {
            return nullptr;
        }
        return runningElement + 1;
    }
    // The operation of that step when it has the role; null otherwise.
    const SemanticProcedure* GetFollowingShortcutOperation(SemanticProcedure::Role role) const {
        const ProgramElement* step = GetFollowingShortcutStep();
        const SemanticProcedure* following = step != nullptr ? step->GetOperation() : nullptr;
        return following != nullptr && following->GetRole() == role ? following : nullptr;
    }
    bool LabelExists(int32_t levelNumber, int32_t localNumber) const {
        return FindLocalLabel(levelNumber, localNumber) >= 0;
    }

private:
    struct ParseFrame;

    void ResetTranslation();
    void FinishTranslation();
    void PlanShortcuts();
    void PlanNumberOperands(int32_t left);
    ProgramLanguageException Error(const TextString& message) const;
    ProgramLanguageException Error(const NationalText& message) const {
        return Error(message.GetText());
    }

    char ReadSourceCharacter();
    void EnterLine(std::size_t index);
    void ReadToken(ScriptToken& token);
    void ReadQuotedText(char quote, TextString& text);
    void ReadNumber(char first, TextString& text);
    void ReadIdentifier(char first, TextString& text);
    void ReadSymbol(char first, TextString& text);
    // Appends the characters of the current line from the column on, as far as accepts takes
    // them, in one piece; stops before a zero byte and at the line end.
    template <class Accepts>
    void TakeLineRun(TextString& text, Accepts accepts) {
        if (pushedBackCharacter != 0 || lineText == nullptr) {
            return;
        }
        const int32_t start = column;
        while (column < lineLength && lineText[column] != 0 && accepts(lineText[column])) {
            ++column;
        }
        text.AppendBytes(lineText + start, column - start);
    }
    void Advance() {
        ReadToken(lookahead);
        lookaheadProbe = SyntaxStartSet::ProbeOf(lookahead);
    }
    bool CanStartWithLookahead(uint32_t startSet) const {
        return syntax.CanStartWith(startSet, lookaheadProbe);
    }

    void Parse(uint32_t startRule);
    void ParseDefinition(uint32_t rule);
    bool ParseAlternative(ParseFrame& frame);
    void FinishElement(ParseFrame& frame) const;
    void TranslateElement(const SyntaxElement& element, int32_t levelNumber);
    int32_t AppendElement(SemanticProcedure* operation, bool builtIn, bool label = false) {
        return AppendStep(ProgramElement(operation, builtIn, label));
    }
    int32_t AppendStep(const ProgramElement& element);
    PushVariableOperation* VariablePushOf(VariableSymbol* symbol);
    int32_t AppendConstantPush(int32_t type, TextString text) {
        return AppendStep(ProgramElement(&constantPushes.emplace_back(type, std::move(text)),
                                         ProgramElement::Kind::kPushConstant));
    }
    VariableSymbol* ExpectName(const NationalText& missingMessage);
    bool IsRepeatedRule(uint32_t rule) const;
    bool MayBeginWithBody(uint32_t rule) const;
    uint32_t LeadingLiteral(uint32_t rule) const;
    bool FollowsBody(std::span<const SyntaxElement> elements, std::size_t index) const;
    uint32_t ClosingLiteral(const ParseFrame& frame) const;
    TextString UnclosedBlockMessage(uint32_t closing, bool atBody) const;
    void CarryLevelTo(int32_t step);

    static constexpr int32_t kNoJump = -1;

    void RunSteps(int32_t stepLimit);
    // A watched run counts its steps against the limit and traces each; a run that does not
    // takes the shortcuts of the steps.
    void RunWatched(int32_t stepLimit);
    void RunTakingShortcuts(ActionEnvironment& environment);
    void RunStep(const ProgramElement& element, ProgramElement::Kind kind);
    const ProgramElement* RunNumberOperands(const ProgramElement& left);
    const ProgramElement* ElementAt(int32_t index) const {
        return index >= 0 ? &elements[static_cast<std::size_t>(index)] : nullptr;
    }

    ProgramLanguage* language;
    // The store's grammar while a translation runs.
    SyntaxTable syntax;

    std::vector<SourceLine> lines;
    std::vector<TextString> sourceNames;
    std::size_t currentLine = 0;
    const char* lineText = nullptr;
    int32_t lineLength = 0;
    int32_t column = 0;
    char pushedBackCharacter = 0;
    // The line of the look-ahead token's first character; errors are reported there.
    std::size_t tokenLine = 0;
    ScriptToken lookahead;
    SyntaxStartSet::Probe lookaheadProbe;
    int32_t levelCounter = 0;
    std::vector<ParseFrame> frames;
    // The latest push of a level number that no procedure has taken through its step yet, or
    // -1, and its number.
    int32_t pendingLevelPush = -1;
    int32_t pendingLevelNumber = 0;

    std::vector<ProgramElement> elements;
    // The operations of the built-in steps, in storage that keeps their addresses.
    std::deque<PushConstantOperation> constantPushes;
    std::deque<PushVariableOperation> variablePushes;
    std::unordered_map<const VariableSymbol*, PushVariableOperation*> variablePushOf;
    std::deque<LabelOperation> labels;
    LocalLabelTable localLabels;
    LinkedList variables;
    std::unordered_map<std::string_view, VariableSymbol*> variablesByName;
    ProgramValueStack values;
    bool translated = false;

    // The step to run next instead of the following one, or kNoJump.
    int32_t jumpAddress = kNoJump;
    ActionEnvironment* runEnvironment = nullptr;
    bool takingShortcuts = false;
    const ProgramElement* runningElement = nullptr;
    // Read once per step without the lock; the lock guards it together with the result code
    // and the message, which StopProgram sets from any thread.
    std::atomic<uint8_t> stopFlag{0};
    std::mutex stopLock;
    int32_t resultCode = 0;
    TextString message;
};

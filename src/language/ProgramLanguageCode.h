#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/LinkedList.h"
#include "foundation/NationalText.h"
#include "foundation/TextString.h"
#include "language/LabelOperation.h"
#include "language/ProgramElement.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageException.h"
#include "language/ProgramValue.h"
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
// jump costs one hash lookup.
class ProgramLanguageCode {
public:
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
    int32_t FindLocalLabel(int32_t levelNumber, int32_t localNumber) const;

    // The value stack; the stack owns what is pushed until it is popped (null when empty).
    void PushValue(std::unique_ptr<ProgramValue> value);
    std::unique_ptr<ProgramValue> PopValue();

private:
    struct ParseFrame;

    void ResetTranslation();
    void FinishTranslation();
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
    void Advance() { ReadToken(lookahead); }

    void Parse(const SyntaxDefinition& startRule);
    void ParseDefinition(const SyntaxDefinition* rule);
    bool ParseAlternative(ParseFrame& frame);
    void FinishElement(ParseFrame& frame) const;
    void TranslateElement(const SyntaxElement& element, int32_t levelNumber);
    int32_t AppendElement(SemanticProcedure* operation, bool builtIn);
    template <class Operation, class... Arguments>
    int32_t AppendBuiltIn(std::deque<Operation>& operations, Arguments&&... arguments) {
        return AppendElement(&operations.emplace_back(std::forward<Arguments>(arguments)...), true);
    }
    VariableSymbol* ExpectName(const NationalText& missingMessage);

    ProgramLanguage* language;

    std::vector<SourceLine> lines;
    std::vector<TextString> sourceNames;
    std::size_t currentLine = 0;
    const char* lineText = nullptr;
    int32_t lineLength = 0;
    int32_t column = 0;
    char pushedBackCharacter = 0;
    ScriptToken lookahead;
    int32_t levelCounter = 0;
    std::vector<ParseFrame> frames;

    std::vector<ProgramElement> elements;
    // The operations of the built-in steps, in storage that keeps their addresses.
    std::deque<PushConstantOperation> constantPushes;
    std::deque<PushVariableOperation> variablePushes;
    std::deque<LabelOperation> labels;
    std::unordered_map<uint64_t, int32_t> localLabels;
    LinkedList variables;
    std::unordered_map<std::string_view, VariableSymbol*> variablesByName;
    LinkedList valueStack;
    bool translated = false;
};

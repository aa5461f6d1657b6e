#pragma once

#include <cstdint>
#include <vector>

#include "documents/templates/MaskVariableTable.h"
#include "foundation/TextString.h"

class MaskLoop;
class MaskLoopInstance;
class MaskOutput;
class MaskPopupHost;
class MaskTemplateEngine;
class MaskValues;
class TextItem;

// One run of a mask's template (see MaskTemplateEngine): the local variables, the IF, FOR and
// LOOP frames and the reader of IF conditions exist only for the run.
class MaskTemplateRun {
public:
    // Lines longer than this end an INCLUDE with a file error.
    static constexpr int kMaxIncludeLineLength = 16 * 1024 * 1024;
    // Parentheses of an IF condition nest at most this deep.
    static constexpr int kMaxExpressionDepth = 100;
    // SET ... (start, length) pads or cuts to at most this many characters.
    static constexpr int64_t kMaxSetLength = 1024 * 1024;

    MaskTemplateRun(MaskTemplateEngine& engine, MaskValues& values, MaskOutput& output,
                    MaskPopupHost* popupHost);

    // True when the run ended without error; otherwise false with the message.
    bool Execute(TextString& errorText);

private:
    struct IfFrame {
        bool value;
        bool inheritedSkip;
    };
    struct ForFrame {
        int64_t current;
        int64_t end;
        TextString name;
        const TextItem* line;
    };
    struct LoopFrame {
        bool skip;
        MaskLoopInstance* instance;
        const TextItem* line;
    };
    enum class Token { End, Open, Close, And, Or, Not, Comparison, Invalid };

    void Substitute(TextString& text) const;
    bool IsIfInactive() const;
    bool IsLoopSkipping() const;
    // Obeys one control line (the work text without its control prefix); false on an error.
    bool ControlLine(TextString& text);
    bool DoSet(const TextString& argument);
    bool DoAdd(const TextString& argument);
    bool DoFor(const TextString& argument);
    bool DoNext(const TextString& argument);
    bool DoLoop(const TextString& argument);
    bool DoEndLoop(const TextString& argument);
    bool DoIf(const TextString& argument);
    bool DoElse(const TextString& argument);
    bool DoEndIf(const TextString& argument);
    void DoOutput(const TextString& argument);
    bool DoInclude(const TextString& argument);
    void SetLocal(const TextString& name, const TextString& value);
    MaskLoop* FindLoop(const TextString& name) const;

    // IF conditions: OR over AND over an optional NOT over "(" condition ")" or a comparison.
    bool Evaluate(const TextString& condition);
    bool ParseExpression(int depth);
    bool ParseTerm(int depth);
    bool ParseFactor(int depth);
    Token NextToken();
    void PushBack(Token token);
    bool ReadComparison();
    bool SyntaxError();

    bool Fail(const char* first, const char* keyword, const char* last);
    bool NoMatch(const char* keyword, const char* opening);
    bool IllegalInformation(const char* keyword);

    MaskTemplateEngine& engine;
    MaskValues& values;
    MaskOutput& output;
    MaskPopupHost* popupHost;
    MaskVariableTable locals;
    std::vector<IfFrame> ifFrames;
    std::vector<ForFrame> forFrames;
    std::vector<LoopFrame> loopFrames;
    const TextItem* currentLine = nullptr;
    TextString* errorText = nullptr;
    // Reused for every control line.
    TextString keyword;
    TextString argument;
    TextString number;

    // The condition reader: the rest of the condition, one pushed-back token and the truth of
    // the last comparison read.
    TextString rest;
    bool comparisonValue = false;
    bool hasPushedBack = false;
    Token pushedBack = Token::End;
    bool syntaxError = false;
};

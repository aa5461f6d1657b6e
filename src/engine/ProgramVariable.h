#pragma once

#include <cstdint>

#include "engine/TextLine.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"
#include "language/ProgramValue.h"

class RunContext;
class StringList;
class VariableSymbol;

// A script variable: a list of text lines numbered from 1; a single value is a one-line list.
//
// A variable that is read before it was ever assigned asks the user for its value through the
// run's input window (the value prompt). Only GetText, GetLines and GetLineText prompt; the line
// operations never do. After REGSAVE the variable is bound to the application profile and
// writes its value there whenever it changes.
class ProgramVariable : public ProgramValue {
public:
    // Both are kept without being owned; either may be null (no name, no prompt, no profile).
    ProgramVariable(VariableSymbol* symbol, RunContext* runContext)
        : runContext(runContext), symbol(symbol) {}

    // The first line's text (empty when there is none), after the value prompt.
    const TextString& GetText() override;
    // Replaces the value by one line holding the text (no line for an empty text).
    void SetText(const TextString& text) override;
    ProgramVariable* AsVariable() override { return this; }
    void SetBool(bool flag);
    void SetInteger(int32_t number);

    void AppendLine(const TextString& text);
    void InsertFirstLine(const TextString& text);
    // Deletes every line and marks the variable set.
    void Clear();
    // Deletes every line; an unset variable stays unset.
    void ClearLines();

    // The lines (items of type TextLine), after the value prompt.
    LinkedList& GetLines();
    // The text of line n (1 = first), after the value prompt; empty outside the lines.
    const TextString& GetLineText(int32_t n);
    // The lines without a prompt.
    const LinkedList& GetLineList() const { return lines; }
    TextLine* GetFirstLine() const { return static_cast<TextLine*>(lines.GetFirst()); }
    int32_t GetLineCount() const { return lines.GetCount(); }
    // No line, or exactly one empty line.
    bool IsEmptyValue() const;
    bool IsSet() const { return isSet; }

    // Appends empty lines until there are n, then sets line n; nothing when n < 1.
    void SetLineText(int32_t n, const TextString& text);
    // Unlink a line, copy its text out and delete it; a missing line clears the text.
    void TakeFirstLine(TextString& text);
    void TakeLastLine(TextString& text);
    void TakeLine(TextString& text, int32_t n);
    // The line must be one of this variable's lines.
    void RemoveLine(TextLine* line);
    // Replaces the lines by copies of the given TextLine items.
    void CopyLinesFrom(const LinkedList& source);

    void Invert();
    // Stable sort, byte-wise or (nocase) without regard to case; unique drops lines equal to
    // the one kept before them.
    void Sort(bool nocase, bool unique, bool decreasing);
    // Deletes every line whose text is also a line of the other variable.
    void RemoveLinesFoundIn(const ProgramVariable& other, bool nocase);
    // True when a line's key equals the text's key. The key of a text is the text without its
    // first skip characters, cut to width characters (when above 0) and before the first
    // occurrence of until (when not empty); nocase compares without regard to case.
    bool ContainsLine(const TextString& text, bool nocase, const TextString& until, int32_t skip,
                      int32_t width) const;
    // Breaks lines longer than width (below 1: 60) at the separator character (the first of
    // the separator text, a blank when it is empty); flow joins all lines into one paragraph
    // first.
    void Reformat(bool flow, const TextString& separator, int32_t width);

    // Binds the variable to the application profile under the section (trimmed; empty gives
    // "Variable_values") and takes the value stored there.
    void SetProfileSection(const TextString& section);
    bool IsProfileBound() const { return profileBound; }

    // The symbol's name; empty without a symbol.
    const char* GetName() const;
    VariableSymbol* GetSymbol() const { return symbol; }
    RunContext* GetRunContext() const { return runContext; }
    // Called when the run ends: the variable no longer prompts or writes the profile.
    void LeaveRunContext() { runContext = nullptr; }

    // Appends every line of the variable to the list; nothing for a null variable.
    static void AddVariableLines(StringList& list, const ProgramVariable* variable);
    // Clears the variable and appends every item of the list; nothing for a null variable.
    static void CopyToVariable(const StringList& list, ProgramVariable* variable);

private:
    // Asks for the value when the variable was never set.
    void PromptWhenUnset(bool multiLine, int32_t lineCount);
    TextLine* LineAt(int32_t n) const;
    void TakeOut(TextLine* line, TextString& text);
    // Writes the text to the application profile when bound.
    void WriteProfile(const TextString& text);
    void WriteProfileWithFirstLine();

    bool profileBound = false;
    TextString profileSection;
    RunContext* runContext;
    VariableSymbol* symbol;
    bool isSet = false;
    LinkedList lines;
};

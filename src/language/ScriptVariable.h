#pragma once

#include <cstdint>
#include <memory>

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"
#include "language/ProgramValue.h"
#include "language/TextLine.h"

class StringList;
class VariableSymbol;

// A script variable: a list of text lines numbered from 1; a single value is a one-line list.
// Every statement procedure reads and writes variables through this class, which alone changes
// the lines: what it hands out is read-only.
//
// A variable last set to a whole number (SetInteger) keeps that number beside its first line
// (ProgramValue::HasNumber), so that arithmetic and loops do not read it back from the text;
// the digits are written only when the lines are first read, and every other change of the
// lines forgets the number.
//
// The interpreter derives its variable from it to add what a run gives a variable: a variable
// that is read before it was ever assigned asks the user for its value (only GetText, GetLines
// and GetLineText ask; the line operations never do), and a variable bound to the application
// profile writes its value there whenever it changes.
class ScriptVariable : public ProgramValue {
public:
    // The symbol is kept without being owned; it may be null (a variable without a name).
    explicit ScriptVariable(VariableSymbol* symbol)
        : ProgramValue(VariableValue{}), symbol(symbol) {}

    // The first line's text (empty when there is none), after the value prompt.
    const TextString& GetText() override;
    // Replaces the value by one line holding the text (no line for an empty text).
    void SetText(const TextString& text) override;
    ScriptVariable* AsVariable() override { return this; }
    // Replaces the value by one line holding its text (as GetText gives it, after the value
    // prompt) followed by the suffix, extending the first line where it lies.
    void AppendToText(const TextString& suffix);
    void SetBool(bool flag);
    // The number's decimal digits, as SetText would set them; the number is kept beside them
    // when it is below ProgramValue::kWholeNumberLimit in size.
    void SetInteger(int64_t number);

    void AppendLine(const TextString& text);
    void InsertFirstLine(const TextString& text);
    // Deletes every line and marks the variable set.
    void Clear();
    // Deletes every line; an unset variable stays unset.
    void ClearLines();

    // The lines (items of type TextLine), after the value prompt.
    const LinkedList& GetLines();
    // The text of line n (1 = first), after the value prompt; empty outside the lines.
    const TextString& GetLineText(int32_t n);
    // The lines without a prompt.
    const LinkedList& GetLineList() const { return Lines(); }
    const TextLine* GetFirstLine() const {
        return static_cast<const TextLine*>(Lines().GetFirst());
    }
    int32_t GetLineCount() const { return lineList.GetCount(); }
    // No line, or exactly one empty line.
    bool IsEmptyValue() const;
    bool IsSet() const { return isSet; }
    // Counts the variable as set, so that reading it asks nobody, without changing its lines.
    void MarkSet() { isSet = true; }

    // The highest line number that setting a line past the end of a list may make: the empty
    // lines in between cost memory, and a number meant as a key (an id, a time) would fill it.
    static constexpr int32_t kMaxLineNumber = 1000000;
    // Appends empty lines until there are n, then sets line n; nothing when n < 1.
    void SetLineText(int32_t n, const TextString& text);
    // Unlink a line, copy its text out and delete it; a missing line clears the text.
    void TakeFirstLine(TextString& text);
    void TakeLastLine(TextString& text);
    void TakeLine(TextString& text, int32_t n);
    // The line must be one of this variable's lines.
    void RemoveLine(const TextLine* line);
    // Replaces the lines by copies of the given TextLine items.
    void CopyLinesFrom(const LinkedList& source);
    // Replaces the lines by the given TextLine items, taking them over, and marks the variable
    // set.
    void TakeLinesFrom(LinkedList& source);
    // After the value prompt, lets the edit change the text of every line in place, first to
    // last; the edit returns whether it changed the line.
    template <class Edit>
    void EditLines(Edit edit) {
        GetLines();
        bool changed = false;
        for (ListItem* item = ChangeLines().GetFirst(); item != nullptr; item = item->GetNext()) {
            changed = edit(static_cast<TextLine*>(item)->text) || changed;
        }
        if (changed) {
            FirstLineMayHaveChanged();
        }
    }

    void Invert();
    // Stable sort, byte-wise or (nocase) without regard to case; unique drops lines equal to
    // the one kept before them.
    void Sort(bool nocase, bool unique, bool decreasing);
    // Deletes every line whose text is also a line of the other variable.
    void RemoveLinesFoundIn(const ScriptVariable& other, bool nocase);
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
    virtual void SetProfileSection(const TextString& section) = 0;

    // The symbol's name; empty without a symbol.
    const char* GetName() const;
    VariableSymbol* GetSymbol() const { return symbol; }

    // Appends every line of the variable to the list; nothing for a null variable.
    static void AddVariableLines(StringList& list, const ScriptVariable* variable);
    // Clears the variable and appends every item of the list; nothing for a null variable.
    static void CopyToVariable(const StringList& list, ScriptVariable* variable);

protected:
    // Asks for the value when the variable was never set; a plain variable asks nobody. Called
    // only while it is not set.
    virtual void PromptWhenUnset(bool /*multiLine*/, int32_t /*lineCount*/) {}
    // Called whenever the first line's text (empty without lines) may have changed, once the
    // variable watches its first line.
    virtual void FirstLineChanged() {}
    void WatchFirstLine() { firstLineWatched = true; }

private:
    // The lines with the first one's digits written; every reading goes through it.
    const LinkedList& Lines() const {
        if (digitsPending) {
            WriteDigits();
        }
        return lineList;
    }
    void WriteDigits() const;
    // The lines, to be changed; the number and the line cursor are forgotten.
    LinkedList& ChangeLines();
    // The same for a change that only appends lines: the cursor stays valid.
    LinkedList& AppendableLines();
    // The lines, whose first line's text is about to be replaced or which are about to go: the
    // digits are not written, the number is forgotten.
    LinkedList& ReplaceLines();
    // Raw access; the caller went through one of the above first.
    TextLine* FirstLine() const { return static_cast<TextLine*>(lineList.GetFirst()); }
    // SetInteger for any number and any lines.
    [[gnu::noinline]] void SetAnyInteger(int64_t number);
    // Makes the one-line variable hold the number, its digits written when first read.
    void KeepWholeNumber(int64_t number);
    // The first line, made when there is none; the caller removes the others.
    TextLine* OnlyFirstLine();
    void RemoveLinesAfter(const TextLine* first) {
        ForgetCursor();
        while (lineList.GetLast() != first) {
            const std::unique_ptr<ListItem> removed = lineList.RemoveTail();
        }
    }
    void FirstLineMayHaveChanged() {
        if (firstLineWatched) {
            FirstLineChanged();
        }
    }
    // A set variable is never asked for.
    void AskWhenUnset(bool multiLine, int32_t lineCount) {
        if (!isSet) {
            PromptWhenUnset(multiLine, lineCount);
        }
    }
    // Line n, reached from the first line, the last or the line last reached, whichever is
    // nearest, so that walking the lines by number costs a step per line.
    TextLine* LineAt(int32_t n) const;
    void ForgetCursor() const {
        cursorLine = nullptr;
        cursorNumber = 0;
    }
    void TakeOut(TextLine* line, TextString& text);

    VariableSymbol* symbol;
    bool isSet = false;
    bool firstLineWatched = false;
    // The first line's text is still to be written from the kept number.
    mutable bool digitsPending = false;
    LinkedList lineList;
    // The line last reached by number; null when a change may have moved it.
    mutable TextLine* cursorLine = nullptr;
    mutable int32_t cursorNumber = 0;
};

// Sets the text of a statement clause's variable (STATUS, INTO, ...) when the clause was given.
inline void SetClauseText(ScriptVariable* variable, const TextString& text) {
    if (variable != nullptr) {
        variable->SetText(text);
    }
}

#pragma once

#include <cstdint>
#include <utility>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class ScriptVariable;
class VariableSymbol;

// An element of a program's value stack. Script variables derive from it and override the text
// operations.
class ProgramValue : public ListItem {
public:
    // Value types.
    static constexpr int32_t kNumber = 1;  // a number or a level number
    static constexpr int32_t kText = 2;
    static constexpr int32_t kReference = 3;  // a reference to the variable of the symbol
    static constexpr int32_t kEmpty = 4;

    ProgramValue() = default;
    ProgramValue(const TextString& text, int32_t type) : type(type), text(text) {}
    ProgramValue(TextString&& text, int32_t type) : type(type), text(std::move(text)) {}

    virtual const TextString& GetText() { return Text(); }
    virtual void SetText(const TextString& newText) {
        text = newText;
        constantText = nullptr;
        hasNumber = false;
        digitsPending = false;
    }
    // The variable itself for a script variable; null for a plain value.
    virtual ScriptVariable* AsVariable() { return nullptr; }
    // False for a script variable; asked at every push without a virtual call.
    bool IsPlainValue() const { return plainValue; }

    // Gives the value's text to the target instead of copying it: a popped value's own text
    // trades places with the target's, so that both keep their storage for later texts.
    // What the value is left with is of no meaning.
    void GiveTextTo(TextString& target) {
        WritePendingDigits();
        hasNumber = false;
        if (constantText != nullptr) {
            target = *constantText;
            constantText = nullptr;
            return;
        }
        std::swap(text, target);
    }

    int32_t GetType() const { return type; }
    void SetType(int32_t newType) { type = newType; }
    // The variable of a reference, not owned; null for the other types.
    VariableSymbol* GetSymbol() const { return symbol; }
    void SetSymbol(VariableSymbol* variable) { symbol = variable; }

    // The number whose ordinary form the text is, kept beside the text so that it is read
    // once. Only a whole number below kWholeNumberLimit in size is kept, with its text written
    // as decimal digits (a minus sign before them when it is negative, no leading zero): every
    // reading of that text gives the number back exactly, and it is the text TextString
    // writes for it with AppendInt64 and AssignDouble alike. A script variable keeps the
    // number of its first line here.
    static constexpr double kWholeNumberLimit = 1e15;
    bool HasNumber() const { return hasNumber; }
    double GetNumber() const { return number; }
    void ForgetNumber() { hasNumber = false; }

    // ---- A plain value reused in place by the value stack ----

    // Makes the value an empty one of the type, keeping its text's buffer.
    void Reset(int32_t newType) {
        type = newType;
        symbol = nullptr;
        hasNumber = false;
        digitsPending = false;
        constantText = nullptr;
        if (text.GetLength() != 0) {
            text.Clear();
        }
    }
    // The text of a plain value: its own, or the constant it stands for.
    const TextString& Text() const {
        WritePendingDigits();
        return constantText != nullptr ? *constantText : text;
    }
    // The value's own text, to be filled in place (a constant's text copied in first); whoever
    // changes it calls ForgetNumber.
    TextString& OwnText() {
        WritePendingDigits();
        if (constantText != nullptr) {
            text = *constantText;
            constantText = nullptr;
        }
        return text;
    }
    // Makes the value stand for a constant's text without copying it; the constant must
    // outlive the value's use.
    void ShareConstantText(const TextString& constant) { constantText = &constant; }
    bool SharesText(const TextString& constant) const { return constantText == &constant; }
    // The same for a constant whose text is the ordinary form of the whole number.
    void ShareConstantNumber(const TextString& digits, double wholeNumber) {
        constantText = &digits;
        KeepNumber(wholeNumber);
    }
    // Makes the value the whole number (below kWholeNumberLimit in size); its digits are
    // written only when the text is read.
    void SetWholeNumber(int64_t wholeNumber) {
        constantText = nullptr;
        KeepNumber(static_cast<double>(wholeNumber));
        digitsPending = true;
    }

protected:
    struct VariableValue {};
    explicit ProgramValue(VariableValue /*variable*/) : plainValue(false) {}

    // The text is the ordinary form of the whole number.
    void KeepNumber(double wholeNumber) {
        number = wholeNumber;
        hasNumber = true;
    }

private:
    void WritePendingDigits() const {
        if (digitsPending) {
            WriteDigits();
        }
    }
    void WriteDigits() const;

    int32_t type = 0;
    bool plainValue = true;
    bool hasNumber = false;
    // The text is still to be written from the number.
    mutable bool digitsPending = false;
    double number = 0.0;
    mutable TextString text;
    const TextString* constantText = nullptr;
    VariableSymbol* symbol = nullptr;
};

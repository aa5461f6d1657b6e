#pragma once

#include <cstdint>

#include "language/SyntaxStartSet.h"

// One element of a grammar alternative. Each kind answers true to exactly its own query; the
// kind is kept as a tag so that the translator can dispatch on it without virtual calls.
class SyntaxElement {
public:
    enum class Kind : uint8_t { Reference, Literal, Name, Number, String, Label, Level };

    SyntaxElement(const SyntaxElement&) = delete;
    SyntaxElement& operator=(const SyntaxElement&) = delete;
    virtual ~SyntaxElement();

    Kind GetKind() const { return kind; }
    bool IsReference() const { return kind == Kind::Reference; }
    bool IsNameElement() const { return kind == Kind::Name; }
    bool IsNumberElement() const { return kind == Kind::Number; }
    bool IsStringElement() const { return kind == Kind::String; }
    bool IsLiteralElement() const { return kind == Kind::Literal; }
    bool IsLabelElement() const { return kind == Kind::Label; }
    bool IsLevelElement() const { return kind == Kind::Level; }

    // Optional group marks: the element opens a group, closes one, or opens a group in which a
    // repeat mark was written.
    bool IsGroupStart() const { return groupStart != 0; }
    bool IsGroupEnd() const { return groupEnd != 0; }
    bool IsGroupRepeat() const { return groupRepeat != 0; }
    void MarkGroupStart() { groupStart = 1; }
    void MarkGroupEnd() { groupEnd = 1; }
    void MarkGroupRepeat() { groupRepeat = 1; }

    // Whether the element can begin with the token; false until the grammar is linked.
    bool CanStartWith(const ScriptToken& token) const {
        return startSet.Accepts(token.kind, token.literal);
    }
    const SyntaxStartSet& GetStartSet() const { return startSet; }
    void SetStartSet(const SyntaxStartSet& set) { startSet = set; }

protected:
    explicit SyntaxElement(Kind kind) : kind(kind) {}

private:
    Kind kind;
    uint8_t groupStart = 0;
    uint8_t groupEnd = 0;
    uint8_t groupRepeat = 0;
    SyntaxStartSet startSet;
};

#pragma once

#include <cstdint>

// One element of a grammar alternative, as plain data: the kind decides what the operand is.
struct SyntaxElement {
    enum class Kind : uint8_t { Reference, Literal, Name, Number, String, Label, Level };

    // Marks: the element opens an optional group, closes one, or opens a group in which a repeat
    // mark was written; a label element is a named procedure label, not a local one.
    static constexpr uint8_t kGroupStart = 0x01;
    static constexpr uint8_t kGroupEnd = 0x02;
    static constexpr uint8_t kGroupRepeat = 0x04;
    static constexpr uint8_t kNamedLabel = 0x08;
    // The operand of a reference that is not linked.
    static constexpr uint32_t kUnresolved = UINT32_MAX;

    Kind kind = Kind::Level;
    uint8_t marks = 0;
    // Index of the element's start set; 0, the empty set, until linked.
    uint32_t startSet = 0;
    // A reference's rule index, a literal element's literal index, a local label's number.
    uint32_t operand = 0;
    // Offset of a reference's rule name in the grammar's texts.
    uint32_t name = 0;

    friend bool operator==(const SyntaxElement&, const SyntaxElement&) = default;

    Kind GetKind() const { return kind; }
    bool IsReference() const { return kind == Kind::Reference; }
    bool IsNameElement() const { return kind == Kind::Name; }
    bool IsNumberElement() const { return kind == Kind::Number; }
    bool IsStringElement() const { return kind == Kind::String; }
    bool IsLiteralElement() const { return kind == Kind::Literal; }
    bool IsLabelElement() const { return kind == Kind::Label; }
    bool IsLevelElement() const { return kind == Kind::Level; }

    bool IsGroupStart() const { return (marks & kGroupStart) != 0; }
    bool IsGroupEnd() const { return (marks & kGroupEnd) != 0; }
    bool IsGroupRepeat() const { return (marks & kGroupRepeat) != 0; }
    bool IsNamedLabel() const { return (marks & kNamedLabel) != 0; }

    uint32_t GetTarget() const { return operand; }
    uint32_t GetLiteral() const { return operand; }
    int32_t GetLocalNumber() const { return static_cast<int32_t>(operand); }
};

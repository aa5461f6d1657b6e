#pragma once

class ElementInterface;
class TextString;

// One named field of lines as the object file walks and fills it.
class FieldInterface {
public:
    virtual FieldInterface* NextField() = 0;
    virtual ElementInterface* FirstLine() = 0;
    virtual void CopyName(TextString& out) = 0;
    // Appends a line holding a copy of the text, zero bytes included; returns the new line.
    virtual ElementInterface* AddLine(const TextString& text) = 0;

protected:
    ~FieldInterface() = default;
};

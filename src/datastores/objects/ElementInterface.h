#pragma once

class TextString;

// One text line as the object editor and the object file walk it.
class ElementInterface {
public:
    virtual ElementInterface* Next() = 0;
    virtual void CopyText(TextString& out) = 0;

protected:
    ~ElementInterface() = default;
};

#pragma once

class TextString;

// Where the lines of the object text format and of a dump go.
class ObjectTextTarget {
public:
    virtual void WriteLine(const TextString& line) = 0;

protected:
    ~ObjectTextTarget() = default;
};

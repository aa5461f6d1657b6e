#pragma once

class TextString;

// Where the lines of the object text format come from: an open text file or the lines of a
// list. One position is shared by every nesting level of a read.
class ObjectTextSource {
public:
    // The next line into out; false at the end.
    virtual bool ReadLine(TextString& out) = 0;

protected:
    ~ObjectTextSource() = default;
};

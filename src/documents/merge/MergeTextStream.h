#pragma once

#include <memory>

#include "documents/merge/MergeInterface.h"
#include "foundation/ExternalFile.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class ListItem;
class ScriptVariable;
namespace platform {
class FileReplacement;
}

// A MERGE source or target: a text file or a script variable.
//
// A target that is also one of the sources is written aside: a variable's lines are collected
// and replace its value when the merge is complete, a file is written as a
// platform::FileReplacement that is committed then. A merge that does not complete leaves such a
// target as it was.
class MergeTextStream : public MergeInterface {
public:
    // A source file line longer than this ends the merge with a file error.
    static constexpr int kMaxLineLength = 16 * 1024 * 1024;

    explicit MergeTextStream(const TextString& fileName);
    explicit MergeTextStream(ScriptVariable& variable);
    ~MergeTextStream() override;

    bool Open(bool output) override;
    bool ReadLine(TextString& out) override;
    bool WriteLine(const TextString& text) override;
    // Closes the file; a target written aside replaces the original now. A target that cannot
    // be written out throws and, written aside, leaves the original as it was.
    void Close() override;

    // Whether both name the same variable or the same existing file.
    bool IsSameData(const MergeTextStream& other) const;
    // Makes an output stream write aside (set before Open).
    void SetWriteAside() { writeAside = true; }

private:
    TextString fileName;
    ScriptVariable* variable = nullptr;
    bool output = false;
    const ListItem* readPosition = nullptr;
    ExternalFile file;
    bool writeAside = false;
    bool written = false;
    // Where a target written aside collects its lines.
    LinkedList asideLines;
    // The new file of a target file written aside; one never committed goes with the stream.
    std::unique_ptr<platform::FileReplacement> replacement;
};

#pragma once

#include <memory>
#include <vector>

#include "datastores/RowBuffer.h"
#include "language/FamilyState.h"

// The open row buffers of a run, in order of opening; the run state of the BUFFER statements
// and of every statement that fills or reads a buffer. Names are compared trimmed and
// upper-cased. Destroying the set closes every buffer.
class RowBufferSet : public FamilyState {
public:
    RowBuffer* Find(const TextString& name) const;
    // The open buffer of that name, unchanged; otherwise a new one. Null when the file cannot
    // be opened, with the failure reported.
    RowBuffer* Open(const TextString& name, const TextString& fileName, int mode,
                    int cacheKilobytes, int slots, TextString* status);
    // Removes and closes the buffer; a failure to write its file is reported, and the buffer
    // is gone in any case.
    void Close(RowBuffer* buffer, TextString* status);

private:
    std::vector<std::unique_ptr<RowBuffer>> buffers;
};

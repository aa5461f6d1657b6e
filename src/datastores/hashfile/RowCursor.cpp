#include "datastores/hashfile/RowCursor.h"

#include "datastores/hashfile/HashFile.h"
#include "datastores/hashfile/HashFileException.h"

RowCursor::RowCursor(HashFile& newFile)
    : file(newFile), next(newFile.GetFirstRecord()), deletesAtStart(newFile.GetDeleteCount()) {
    file.AttachCursor(this);
}

RowCursor::~RowCursor() {
    file.DetachCursor(this);
}

void RowCursor::Rewind() {
    next = file.GetFirstRecord();
    steps = 0;
    deletesAtStart = file.GetDeleteCount();
}

bool RowCursor::Next() {
    if (next == 0) {
        return false;
    }
    // More steps than the records there are (as counted, and as the file's space can hold)
    // and were since the start means that the order list runs in a circle.
    if (++steps > uint64_t{file.WalkLimit()} + file.GetDeleteCount() - deletesAtStart) {
        throw HashFileException("Internal system error: Structural data error in hash links",
                                file.GetFileName().GetText());
    }
    uint32_t following = 0;
    file.LoadRecordAt(next, following);
    next = following;
    return true;
}

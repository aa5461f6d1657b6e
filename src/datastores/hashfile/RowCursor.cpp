#include "datastores/hashfile/RowCursor.h"

#include "datastores/hashfile/HashFile.h"
#include "datastores/hashfile/HashFileException.h"

RowCursor::RowCursor(HashFile& file)
    : file_(file), next_(file.GetFirstRecord()), deletesAtStart_(file.GetDeleteCount()) {
    file_.AttachCursor(this);
}

RowCursor::~RowCursor() {
    file_.DetachCursor(this);
}

void RowCursor::Rewind() {
    next_ = file_.GetFirstRecord();
    steps_ = 0;
    deletesAtStart_ = file_.GetDeleteCount();
}

bool RowCursor::Next() {
    if (next_ == 0) {
        return false;
    }
    // More steps than the records there are and were since the start means that the order
    // list runs in a circle.
    if (++steps_ > uint64_t{file_.GetRecordCount()} + file_.GetDeleteCount() - deletesAtStart_) {
        throw HashFileException("Internal system error: Structural data error in hash links",
                                file_.GetFileName().GetText());
    }
    uint32_t following = 0;
    file_.LoadRecordAt(next_, following);
    next_ = following;
    return true;
}

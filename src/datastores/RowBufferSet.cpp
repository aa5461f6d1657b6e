#include "datastores/RowBufferSet.h"

#include <algorithm>

#include "datastores/hashfile/HashFileException.h"

RowBuffer* RowBufferSet::Find(const TextString& name) const {
    TextString key(name);
    key.Trim();
    key.MakeUpper();
    for (const auto& buffer : buffers) {
        if (buffer->GetName().IsEqual(key.GetText(), true)) {
            return buffer.get();
        }
    }
    return nullptr;
}

RowBuffer* RowBufferSet::Open(const TextString& name, const TextString& fileName, int mode,
                              int cacheKilobytes, int slots, TextString* status) {
    if (status) {
        status->Assign("OK");
    }
    if (RowBuffer* open = Find(name)) {
        return open;
    }
    try {
        buffers.push_back(std::make_unique<RowBuffer>(name, fileName, mode, cacheKilobytes, slots));
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
        return nullptr;
    }
    return buffers.back().get();
}

void RowBufferSet::Close(RowBuffer* buffer, TextString* status) {
    const auto place = std::find_if(buffers.begin(), buffers.end(),
                                    [buffer](const auto& held) { return held.get() == buffer; });
    if (place == buffers.end()) {
        return;
    }
    std::unique_ptr<RowBuffer> closing = std::move(*place);
    buffers.erase(place);
    if (status) {
        status->Assign("OK");
    }
    try {
        closing->Close();
    } catch (const HashFileException& error) {
        ReportBufferFailure(status, error);
    }
}

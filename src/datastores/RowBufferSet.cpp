/*
 * Looks up, opens and closes row buffers by name, turning a hash file's exceptions into status
 * texts. Open asks Find first, so a name already held gets its existing buffer. The vector owns
 * the buffers through pointers, so a RowBuffer pointer handed out stays valid while others are
 * added or removed, until Close is called for it.
 */
#include "datastores/RowBufferSet.h"

#include <algorithm>
#include <string_view>

#include "datastores/hashfile/HashFileException.h"
#include "foundation/TextStringChars.h"

namespace {

// Whether the name, without its blanks and tabs around it, is the buffer's upper-cased name in
// any case; read where it lies, as every BUFFER statement asks.
bool IsNameOf(const RowBuffer& buffer, const TextString& name) {
    std::string_view given = name.GetView();
    while (!given.empty() && IsBlankOrTab(given.front())) {
        given.remove_prefix(1);
    }
    while (!given.empty() && IsBlankOrTab(given.back())) {
        given.remove_suffix(1);
    }
    const TextString& own = buffer.GetName();
    // Comparing the lengths first keeps BytesEqual within both texts. A given " orders " is cut to
    // 6 characters and matches "ORDERS".
    return given.size() == static_cast<std::size_t>(own.GetLength()) &&
           BytesEqual(given.data(), own.GetText(), own.GetLength(), false);
}

}  // namespace

RowBuffer* RowBufferSet::Find(const TextString& name) const {
    for (const auto& buffer : buffers) {
        if (IsNameOf(*buffer, name)) {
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
    // A constructor that throws does so before push_back runs, so a failed open leaves the set as
    // it was.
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
    // A pointer the set does not hold leaves the status untouched.
    if (place == buffers.end()) {
        return;
    }
    // Ownership moves out before the erase, so the buffer survives to be closed and has left the
    // set even if closing throws.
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

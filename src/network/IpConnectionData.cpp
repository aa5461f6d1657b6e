/*
 * Builds, reads and measures a message kept as one byte store and a list of start offsets. The Add
 * calls end in Append, which works at the back, and the reading calls go through TakeFirst, which
 * only moves an index forward. Taking therefore erases nothing, and the memory stays in use as
 * long as the message does. Sizes, counts and traces cover just the elements not yet taken.
 */
#include "network/IpConnectionData.h"

#include <algorithm>
#include <cstring>

#include "foundation/DebugTracer.h"

void IpConnectionData::AddBinary(const void* bytes, int length) {
    Append(IpConnectionDataElement::Bin, bytes, length);
}

void IpConnectionData::AddText(const char* text) {
    // A null text still adds an element, an empty one, so the reader's order of elements is kept.
    AddText(text, text == nullptr ? 0 : static_cast<int>(std::strlen(text)));
}

void IpConnectionData::AddText(const void* bytes, int length) {
    Append(IpConnectionDataElement::Text, bytes, length);
}

void IpConnectionData::AddText(const TextString& text) {
    AddText(text.GetText(), text.GetLength());
}

void IpConnectionData::AddLong(int32_t value) {
    uint8_t bytes[4];
    // The store holds the value in its stream form already, so WritePieces can send these four
    // bytes unchanged.
    PutLe32(bytes, static_cast<uint32_t>(value));
    Append(IpConnectionDataElement::Long, bytes, 4);
}

void IpConnectionData::AddClosedown() {
    Append(IpConnectionDataElement::Closedown, nullptr, 0);
}

IpConnectionData& IpConnectionData::operator<<(const char* text) {
    AddText(text);
    return *this;
}

IpConnectionData& IpConnectionData::operator<<(int32_t value) {
    AddLong(value);
    return *this;
}

int32_t IpConnectionData::GetFirstKind() const {
    // An empty message gives NoData, so IsClosedown is false for it.
    return IsEmpty() ? IpConnectionDataElement::NoData : static_cast<int32_t>(elements[first].kind);
}

int IpConnectionData::GetFirstSize() const {
    return IsEmpty() ? 0 : SizeOf(first);
}

const char* IpConnectionData::GetFirstData() const {
    // The pointer leads into the shared store: the next element's bytes follow without a
    // terminator, so it needs GetFirstSize beside it, and a later Add call may move the store and
    // leave it dangling.
    return IsEmpty() ? nullptr : DataOf(first);
}

void IpConnectionData::DropFirst() {
    // For an empty message the index stays unset, which does not matter as it is not read here.
    size_t taken;
    TakeFirst(taken);
}

// Every element comes from one of the Add calls, so only a Closedown holds no data.
bool IpConnectionData::GetNextText(std::string& text) {
    size_t taken;
    if (!TakeFirst(taken)) {
        return false;
    }
    const int32_t kind = static_cast<int32_t>(elements[taken].kind);
    if (kind == IpConnectionDataElement::Closedown) {
        text.clear();
        return false;
    }
    text.assign(DataOf(taken), static_cast<size_t>(SizeOf(taken)));
    return true;
}

bool IpConnectionData::GetNextText(TextString& text) {
    size_t taken;
    if (!TakeFirst(taken)) {
        return false;
    }
    const int32_t kind = static_cast<int32_t>(elements[taken].kind);
    if (kind == IpConnectionDataElement::Closedown) {
        text.Clear();
        return false;
    }
    text.AssignBytes(DataOf(taken), SizeOf(taken));
    return true;
}

bool IpConnectionData::GetNextBinary(void* buffer, int capacity) {
    size_t taken;
    if (!TakeFirst(taken)) {
        return false;
    }
    const int32_t kind = static_cast<int32_t>(elements[taken].kind);
    if (kind == IpConnectionDataElement::Closedown) {
        return false;
    }
    int length = SizeOf(taken);
    // A negative capacity counts as 0. With 10 bytes and a capacity of 4, four are copied and the
    // result is false; the other six cannot be fetched later, because the element is already
    // taken. An empty element gives true without touching the buffer.
    int copied = std::clamp(length, 0, std::max(capacity, 0));
    if (copied > 0) {
        std::memcpy(buffer, DataOf(taken), static_cast<size_t>(copied));
    }
    return copied == length;
}

bool IpConnectionData::GetNextLong(int32_t& value) {
    size_t taken;
    if (!TakeFirst(taken)) {
        return false;
    }
    // On a mismatch the value keeps what it had, but the element is gone, so the read cannot be
    // tried again as another kind.
    if (elements[taken].kind != IpConnectionDataElement::Long || SizeOf(taken) != 4) {
        return false;
    }
    value = static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(DataOf(taken))));
    return true;
}

IpConnectionData& IpConnectionData::operator>>(std::string& text) {
    GetNextText(text);
    return *this;
}

IpConnectionData& IpConnectionData::operator>>(int32_t& value) {
    GetNextLong(value);
    return *this;
}

// Must stay in step with WritePieces, which sends this sum ahead of the elements. A Text of 3
// bytes, a Long and a Closedown give 8 + 5 + 1 = 14; a Long needs no length field, as its value
// has a fixed size.
int64_t IpConnectionData::GetEncodedSize() const {
    int64_t size = 0;
    for (size_t index = first; index < elements.size(); ++index) {
        switch (elements[index].kind) {
            case IpConnectionDataElement::Bin:
            case IpConnectionDataElement::Text:
                size += SizeOf(index) + 5;
                break;
            case IpConnectionDataElement::Long:
                size += 5;
                break;
            case IpConnectionDataElement::Closedown:
                size += 1;
                break;
            default:
                break;
        }
    }
    return size;
}

void IpConnectionData::TraceContents(const char* caller) const {
    DebugTracer& tracer = DebugTracer::Process();
    // Leaving early spares the copying and formatting of each element when nobody traces.
    if (!tracer.IsTraceActive(DebugTracer::kNetwork)) {
        return;
    }
    const char* name = "IpConnectionData";
    tracer.WriteText(DebugTracer::kNetwork, name, __FILE__, __LINE__,
                     "TraceContents(%s) ---- Start of elm=%p, count=%ld", caller,
                     static_cast<const void*>(this), static_cast<long>(GetElementCount()));
    long position = 0;
    for (size_t index = first; index < elements.size(); ++index) {
        const int32_t kind = static_cast<int32_t>(elements[index].kind);
        TextString data;
        data.AssignBytes(DataOf(index), SizeOf(index));
        TextString shown;
        if (kind == IpConnectionDataElement::Bin) {
            shown = data;
            shown.HexEncode();
        } else if (kind == IpConnectionDataElement::Long && data.GetLength() == 4) {
            shown.AppendNumber(
                static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(data.GetText()))));
        } else if (kind != IpConnectionDataElement::Closedown) {
            shown = data;
        }
        // The length shown is that of the stored bytes, not of the readable form, and a Closedown
        // is shown with no value.
        tracer.WriteText(DebugTracer::kNetwork, name, __FILE__, __LINE__,
                         "TraceContents() %4ld. %s (%s lng=%ld)", ++position, shown.GetText(),
                         IpConnectionDataElement::KindName(kind),
                         static_cast<long>(data.GetLength()));
    }
    tracer.WriteText(DebugTracer::kNetwork, name, __FILE__, __LINE__,
                     "TraceContents() ---- End of elm=%p ----", static_cast<const void*>(this));
}

int IpConnectionData::SizeOf(size_t index) const {
    // An element has no length of its own. Elements of 3, 4 and 0 bytes start at 0, 3 and 7 in a
    // store of 7 bytes, so their sizes come out as 3 - 0, 7 - 3 and 7 - 7.
    const size_t end = index + 1 < elements.size() ? elements[index + 1].start : bytes.size();
    return static_cast<int>(end - elements[index].start);
}

void IpConnectionData::Append(int32_t kind, const void* data, int length) {
    // The start is recorded before the bytes are added, so it marks where they will land. The kind
    // must fit the field's 3 bits. With a length of 0 or less the data is not read and may be
    // null.
    elements.push_back(Element{bytes.size(), static_cast<std::uint64_t>(kind)});
    if (length > 0) {
        bytes.append(static_cast<const char*>(data), static_cast<size_t>(length));
    }
}

bool IpConnectionData::TakeFirst(size_t& taken) {
    if (IsEmpty()) {
        return false;
    }
    taken = first++;
    return true;
}

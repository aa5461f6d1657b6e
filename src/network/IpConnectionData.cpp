#include "network/IpConnectionData.h"

#include <algorithm>
#include <cstring>

#include "foundation/DebugTracer.h"

IpConnectionData::IpConnectionData(const IpConnectionData& other) {
    *this = other;
}

IpConnectionData& IpConnectionData::operator=(const IpConnectionData& other) {
    if (this == &other) {
        return *this;
    }
    Clear();
    for (const ListItem* item = other.elements.GetFirst(); item != nullptr;
         item = item->GetNext()) {
        const auto& element = static_cast<const IpConnectionDataElement&>(*item);
        Append(element.kind, element.data.GetText(), element.data.GetLength());
    }
    return *this;
}

void IpConnectionData::AddBinary(const void* bytes, int length) {
    Append(IpConnectionDataElement::Bin, bytes, length);
}

void IpConnectionData::AddText(const char* text) {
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

IpConnectionData& IpConnectionData::operator<<(const TextString& text) {
    AddText(text);
    return *this;
}

IpConnectionData& IpConnectionData::operator<<(int32_t value) {
    AddLong(value);
    return *this;
}

int32_t IpConnectionData::GetFirstKind() const {
    return First() == nullptr ? IpConnectionDataElement::NoData : First()->kind;
}

int IpConnectionData::GetFirstSize() const {
    return First() == nullptr ? 0 : First()->data.GetLength();
}

const char* IpConnectionData::GetFirstData() const {
    return First() == nullptr ? nullptr : First()->data.GetText();
}

void IpConnectionData::DropFirst() {
    elements.RemoveHead().reset();
}

bool IpConnectionData::GetNextText(std::string& text) {
    TextString taken;
    if (IsEmpty()) {
        return false;
    }
    bool found = GetNextText(taken);
    text.assign(taken.GetText(), static_cast<size_t>(taken.GetLength()));
    return found;
}

bool IpConnectionData::GetNextText(TextString& text) {
    std::unique_ptr<ListItem> item = elements.RemoveHead();
    if (!item) {
        return false;
    }
    auto& element = static_cast<IpConnectionDataElement&>(*item);
    if (element.kind < IpConnectionDataElement::Bin ||
        element.kind > IpConnectionDataElement::Long) {
        text.Clear();
        return false;
    }
    text = std::move(element.data);
    return true;
}

bool IpConnectionData::GetNextBinary(void* buffer, int capacity) {
    std::unique_ptr<ListItem> item = elements.RemoveHead();
    if (!item) {
        return false;
    }
    const auto& element = static_cast<const IpConnectionDataElement&>(*item);
    if (element.kind < IpConnectionDataElement::Bin ||
        element.kind > IpConnectionDataElement::Long) {
        return false;
    }
    int length = element.data.GetLength();
    int copied = std::clamp(length, 0, std::max(capacity, 0));
    if (copied > 0) {
        std::memcpy(buffer, element.data.GetText(), static_cast<size_t>(copied));
    }
    return copied == length;
}

bool IpConnectionData::GetNextLong(int32_t& value) {
    std::unique_ptr<ListItem> item = elements.RemoveHead();
    if (!item) {
        return false;
    }
    const auto& element = static_cast<const IpConnectionDataElement&>(*item);
    if (element.kind != IpConnectionDataElement::Long || element.data.GetLength() != 4) {
        return false;
    }
    value = static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(element.data.GetText())));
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

int64_t IpConnectionData::GetEncodedSize() const {
    int64_t size = 0;
    for (const ListItem* item = elements.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto& element = static_cast<const IpConnectionDataElement&>(*item);
        switch (element.kind) {
            case IpConnectionDataElement::Bin:
            case IpConnectionDataElement::Text:
                size += element.data.GetLength() + 5;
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
    if (!tracer.IsTraceActive(DebugTracer::kNetwork)) {
        return;
    }
    const char* name = "IpConnectionData";
    tracer.WriteText(DebugTracer::kNetwork, name, __FILE__, __LINE__,
                     "TraceContents(%s) ---- Start of elm=%p, count=%ld", caller,
                     static_cast<const void*>(this), static_cast<long>(GetElementCount()));
    long position = 0;
    for (const ListItem* item = elements.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto& element = static_cast<const IpConnectionDataElement&>(*item);
        TextString shown;
        if (element.kind == IpConnectionDataElement::Bin) {
            shown = element.data;
            shown.HexEncode();
        } else if (element.kind == IpConnectionDataElement::Long && element.data.GetLength() == 4) {
            shown.AppendNumber(static_cast<int32_t>(
                GetLe32(reinterpret_cast<const uint8_t*>(element.data.GetText()))));
        } else if (element.kind != IpConnectionDataElement::Closedown) {
            shown = element.data;
        }
        tracer.WriteText(DebugTracer::kNetwork, name, __FILE__, __LINE__,
                         "TraceContents() %4ld. %s (%s lng=%ld)", ++position, shown.GetText(),
                         IpConnectionDataElement::KindName(element.kind),
                         static_cast<long>(element.data.GetLength()));
    }
    tracer.WriteText(DebugTracer::kNetwork, name, __FILE__, __LINE__,
                     "TraceContents() ---- End of elm=%p ----", static_cast<const void*>(this));
}

void IpConnectionData::Append(int32_t kind, const void* bytes, int length) {
    elements.AddTail(std::make_unique<IpConnectionDataElement>(kind, bytes, length));
}

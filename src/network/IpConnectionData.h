#pragma once

#include <cstdint>
#include <string>

#include "foundation/LinkedList.h"
#include "foundation/LittleEndian.h"
#include "foundation/TextString.h"
#include "network/IpConnectionDataElement.h"

// A typed network message: an ordered list of elements (Bin, Text, Long, Closedown), built at
// the end and read from the front. Every take removes the first element, whatever its kind.
class IpConnectionData {
public:
    IpConnectionData() = default;
    IpConnectionData(const IpConnectionData& other);
    IpConnectionData& operator=(const IpConnectionData& other);
    virtual ~IpConnectionData() = default;

    void AddBinary(const void* bytes, int length);
    void AddText(const char* text);
    void AddText(const void* bytes, int length);
    void AddText(const TextString& text);
    void AddLong(int32_t value);
    void AddClosedown();

    IpConnectionData& operator<<(const char* text);
    IpConnectionData& operator<<(const TextString& text);
    IpConnectionData& operator<<(int32_t value);

    bool IsEmpty() const { return elements.IsEmpty(); }
    int32_t GetElementCount() const { return elements.GetCount(); }
    int32_t GetFirstKind() const;
    bool IsClosedown() const { return GetFirstKind() == IpConnectionDataElement::Closedown; }
    int GetFirstSize() const;
    const char* GetFirstData() const;
    void DropFirst();

    // Kinds Bin, Text and Long give their bytes (a Long its four raw bytes) and true; any other
    // kind empties the text and gives false; an empty message leaves the text as it is.
    bool GetNextText(std::string& text);
    bool GetNextText(TextString& text);
    // Copies at most capacity bytes; true only when the whole element fitted.
    bool GetNextBinary(void* buffer, int capacity);
    bool GetNextLong(int32_t& value);
    void Clear() { elements.Clear(); }

    IpConnectionData& operator>>(std::string& text);
    IpConnectionData& operator>>(int32_t& value);

    // The byte count of the elements on the stream: Bin and Text 5 + length, Long 5,
    // Closedown 1.
    int64_t GetEncodedSize() const;
    void TraceContents(const char* caller) const;

    // Calls piece(bytes, length) for every piece of the message's stream layout, in order:
    // the section count and size, then each element's type byte, length and bytes (or value).
    // In text mode each Bin or Text element's bytes and a CR LF. Stops when piece gives false.
    template <class Piece>
    bool WritePieces(bool text_mode, Piece&& piece) const;

private:
    const IpConnectionDataElement* First() const {
        return static_cast<const IpConnectionDataElement*>(elements.GetFirst());
    }
    void Append(int32_t kind, const void* bytes, int length);

    LinkedList elements;
};

template <class Piece>
bool IpConnectionData::WritePieces(bool text_mode, Piece&& piece) const {
    uint8_t number[4];
    auto write_number = [&](int64_t value) {
        PutLe32(number, static_cast<uint32_t>(value));
        return piece(reinterpret_cast<const char*>(number), 4);
    };
    if (!text_mode && (!write_number(1) || !write_number(GetEncodedSize()))) {
        return false;
    }
    for (const ListItem* item = elements.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto& element = static_cast<const IpConnectionDataElement&>(*item);
        bool counted = element.kind == IpConnectionDataElement::Bin ||
                       element.kind == IpConnectionDataElement::Text;
        if (text_mode) {
            if (counted &&
                (!piece(element.data.GetText(), element.data.GetLength()) || !piece("\r\n", 2))) {
                return false;
            }
            continue;
        }
        const char type = static_cast<char>(element.kind);
        if (counted) {
            if (!piece(&type, 1) || !write_number(element.data.GetLength()) ||
                !piece(element.data.GetText(), element.data.GetLength())) {
                return false;
            }
        } else if (element.kind == IpConnectionDataElement::Long ||
                   element.kind == IpConnectionDataElement::Closedown) {
            if (!piece(&type, 1) || !piece(element.data.GetText(), element.data.GetLength())) {
                return false;
            }
        }
    }
    return true;
}

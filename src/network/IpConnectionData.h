#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/LittleEndian.h"
#include "foundation/TextString.h"
#include "network/IpConnectionDataElement.h"

// A typed network message: an ordered list of elements (Bin, Text, Long, Closedown), built at
// the end and read from the front. Every take removes the first element, whatever its kind.
//
// The elements' bytes lie one after the other in one store, and each element costs a fixed
// few bytes beside them, so that a message that arrives with many small elements holds little
// more than its own size.
class IpConnectionData {
public:
    IpConnectionData() = default;
    IpConnectionData(const IpConnectionData& other) = default;
    IpConnectionData& operator=(const IpConnectionData& other) = default;
    virtual ~IpConnectionData() = default;

    void AddBinary(const void* bytes, int length);
    void AddText(const char* text);
    void AddText(const void* bytes, int length);
    void AddText(const TextString& text);
    void AddLong(int32_t value);
    void AddClosedown();

    IpConnectionData& operator<<(const char* text);
    IpConnectionData& operator<<(int32_t value);

    bool IsEmpty() const { return first == elements.size(); }
    int32_t GetElementCount() const { return static_cast<int32_t>(elements.size() - first); }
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
    bool WritePieces(bool textMode, Piece&& piece) const;

private:
    // Its bytes run from start to the start of the next element (the end of the store for the
    // last one).
    struct Element {
        std::uint64_t start : 61;
        std::uint64_t kind : 3;
    };

    const char* DataOf(size_t index) const { return bytes.data() + elements[index].start; }
    int SizeOf(size_t index) const;
    void Append(int32_t kind, const void* data, int length);
    // Removes the first element; false when there was none. The removed element's bytes stay
    // readable until the next change.
    bool TakeFirst(size_t& taken);

    std::string bytes;
    std::vector<Element> elements;
    // The elements before it have been taken.
    size_t first = 0;
};

template <class Piece>
bool IpConnectionData::WritePieces(bool textMode, Piece&& piece) const {
    uint8_t number[4];
    auto writeNumber = [&](int64_t value) {
        PutLe32(number, static_cast<uint32_t>(value));
        return piece(reinterpret_cast<const char*>(number), 4);
    };
    if (!textMode && (!writeNumber(1) || !writeNumber(GetEncodedSize()))) {
        return false;
    }
    for (size_t index = first; index < elements.size(); ++index) {
        const int32_t kind = static_cast<int32_t>(elements[index].kind);
        const char* data = DataOf(index);
        const int size = SizeOf(index);
        bool counted =
            kind == IpConnectionDataElement::Bin || kind == IpConnectionDataElement::Text;
        if (textMode) {
            if (counted && (!piece(data, size) || !piece("\r\n", 2))) {
                return false;
            }
            continue;
        }
        const char type = static_cast<char>(kind);
        if (counted) {
            if (!piece(&type, 1) || !writeNumber(size) || !piece(data, size)) {
                return false;
            }
        } else if (kind == IpConnectionDataElement::Long ||
                   kind == IpConnectionDataElement::Closedown) {
            if (!piece(&type, 1) || !piece(data, size)) {
                return false;
            }
        }
    }
    return true;
}

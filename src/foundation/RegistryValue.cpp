/*
 * Keeps a registry value as raw bytes plus a type and converts on demand. The setters lay the
 * bytes out as their type requires and then record the type; the getters choose their reading by
 * that type. Because data and type are public and can be filled from elsewhere, the getters check
 * the length of the bytes before relying on it.
 */
#include "foundation/RegistryValue.h"

#include <cstring>
#include <memory>

#include "foundation/DecimalNumber.h"
#include "foundation/TextItem.h"

namespace {

constexpr int kNumberBytes = 4;

}  // namespace

void RegistryValue::Clear() {
    data.Clear();
    type = kNone;
}

void RegistryValue::GetText(TextString& out) const {
    switch (type) {
        case kString:
        case kExpandString:
            out.Assign(data.GetText());
            break;
        case kDword:
        case kDwordBigEndian:
            out.Clear();
            out.AppendNumber(GetNumber());
            break;
        default:
            // Copy keeps zero bytes, so a multi-string comes out whole, separators included.
            out.Copy(data);
            break;
    }
}

int32_t RegistryValue::GetNumber() const {
    switch (type) {
        case kString:
        case kExpandString:
        case kMultiString:
            // Read whole ("2E3" is 2000) and held within the 32 bits of a number value.
            return DecimalNumber(data.GetText());
        case kDword:
        case kDwordBigEndian: {
            // Too few bytes give 0 rather than a number made from a part of them.
            if (data.GetLength() < kNumberBytes) {
                return 0;
            }
            uint32_t number = 0;
            for (int i = 0; i < kNumberBytes; ++i) {
                // The most significant byte is taken first, which is the last byte for kDword and
                // the first for kDwordBigEndian. The kDword bytes 01 02 00 00 are read as 00, 00,
                // 02, 01 and give 513.
                const int position = type == kDword ? kNumberBytes - 1 - i : i;
                number = number << 8 | static_cast<unsigned char>(data.GetAt(position));
            }
            return static_cast<int32_t>(number);
        }
        default:
            return 0;
    }
}

void RegistryValue::GetList(LinkedList& out) const {
    out.Clear();
    if (type == kMultiString) {
        AppendStrings(out);
        return;
    }
    auto item = std::make_unique<TextItem>("");
    GetText(item->text);
    out.AddTail(std::move(item));
}

// An empty first string is passed over; the next empty string ends the list. A last string
// without its zero byte ends at the end of the data.
void RegistryValue::AppendStrings(LinkedList& out) const {
    const int length = data.GetLength();
    // A single byte yields no item, whether it is a zero byte or a character.
    if (length < 2) {
        return;
    }
    const char* bytes = data.GetText();
    for (int position = 0; position < length;) {
        const void* zero =
            std::memchr(bytes + position, '\0', static_cast<size_t>(length - position));
        const int end =
            zero != nullptr ? static_cast<int>(static_cast<const char*>(zero) - bytes) : length;
        // For the five bytes "a", 0, "b", 0, 0 the strings start at 0 and 2. At position 4 the
        // zero byte is found at once, and the list ends.
        if (end == position && position != 0) {
            return;
        }
        if (end > position) {
            auto item = std::make_unique<TextItem>("");
            item->text.AssignBytes(bytes + position, end - position);
            out.AddTail(std::move(item));
        }
        position = end + 1;
    }
}

void RegistryValue::SetZeroTerminated(const char* text, int32_t valueType) {
    // Null is stored like "", as a single zero byte.
    const int length = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    data.AssignBytes(text != nullptr ? text : "", length);
    data.AppendChar('\0');
    type = valueType;
}

void RegistryValue::SetString(const char* text) {
    SetZeroTerminated(text, kString);
}

void RegistryValue::SetExpandString(const char* text) {
    SetZeroTerminated(text, kExpandString);
}

void RegistryValue::SetNumberBytes(uint32_t number, bool bigEndian) {
    char bytes[kNumberBytes];
    for (int i = 0; i < kNumberBytes; ++i) {
        // Little-endian shifts run 0, 8, 16, 24, so 513 becomes 01 02 00 00, the order GetNumber
        // reads back.
        const int shift = 8 * (bigEndian ? kNumberBytes - 1 - i : i);
        bytes[i] = static_cast<char>(number >> shift & 0xFF);
    }
    data.AssignBytes(bytes, kNumberBytes);
}

void RegistryValue::SetDword(int32_t number) {
    SetNumberBytes(static_cast<uint32_t>(number), false);
    type = kDword;
}

void RegistryValue::SetDwordBigEndian(int32_t number) {
    SetNumberBytes(static_cast<uint32_t>(number), true);
    type = kDwordBigEndian;
}

void RegistryValue::SetBinary(const void* bytes, int length, int32_t valueType) {
    data.AssignBytes(bytes, length);
    type = valueType;
}

void RegistryValue::SetMultiString(const LinkedList& items) {
    data.Clear();
    // Every item must be a TextItem, as the cast is not checked. An empty list leaves one zero
    // byte, which GetList turns back into no items.
    for (const ListItem* item = items.GetFirst(); item != nullptr; item = item->GetNext()) {
        data.Append(static_cast<const TextItem*>(item)->text.GetText());
        data.AppendChar('\0');
    }
    data.AppendChar('\0');
    type = kMultiString;
}

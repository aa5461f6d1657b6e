#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

// One registry value: its bytes exactly as the registry stores them (strings with their
// terminating zero byte, multi-strings with every zero byte) and its registry type, with
// conversions to and from text, numbers and lists of text items.
class RegistryValue {
public:
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kString = 1;
    static constexpr int32_t kExpandString = 2;
    static constexpr int32_t kBinary = 3;
    static constexpr int32_t kDword = 4;
    static constexpr int32_t kDwordBigEndian = 5;
    static constexpr int32_t kMultiString = 7;

    RegistryValue() = default;

    void Clear();

    // String types: the text up to the first zero byte; number types: the decimal number;
    // any other type: every data byte.
    void GetText(TextString& out) const;
    // String types: the leading decimal number of the (first) string, clamped to 32 bits;
    // number types: their 4 bytes in their byte order; otherwise (or with fewer bytes) 0.
    int32_t GetNumber() const;
    // Empties the list; a multi-string gives one TextItem per string, any other type one
    // TextItem holding GetText.
    void GetList(LinkedList& out) const;

    void SetString(const char* text);
    void SetExpandString(const char* text);
    void SetDword(int32_t number);
    void SetDwordBigEndian(int32_t number);
    void SetBinary(const void* bytes, int length, int32_t valueType);
    // Every TextItem's text and a zero byte, then one more zero byte.
    void SetMultiString(const LinkedList& items);

    TextString data;
    int32_t type = kNone;

private:
    void SetZeroTerminated(const char* text, int32_t valueType);
    void SetNumberBytes(uint32_t number, bool bigEndian);
    void AppendStrings(LinkedList& out) const;
};

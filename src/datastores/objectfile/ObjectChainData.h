#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// The data of an object chain read from an object file: its child list, the list it is listed
// in, and its field table with the names and lines the table points at. Every offset, count
// and length is checked against the data before it is followed.
class ObjectChainData {
public:
    static constexpr int kHeaderSize = 12;
    static constexpr int kFieldEntrySize = 12;

    // Throws "Illegal format of Object Load File" for data that is empty, too short or whose
    // field table does not fit.
    explicit ObjectChainData(const TextString& data);

    int32_t GetChildList() const { return Word(0); }
    int32_t GetParentList() const { return Word(4); }
    int32_t GetFieldCount() const { return fieldCount; }
    int32_t GetLineCount(int32_t field) const;
    // The name up to its zero byte.
    const char* GetFieldName(int32_t field) const;
    // Starts the lines of a field; NextLine then gives them one by one.
    void BeginLines(int32_t field);
    void NextLine(TextString& out);

private:
    int32_t Word(int offset) const;
    int32_t FieldWord(int32_t field, int which) const;

    const TextString& data;
    int32_t fieldCount = 0;
    int32_t linePosition = 0;
};

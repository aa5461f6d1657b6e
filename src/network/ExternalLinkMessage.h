#pragma once

#include <cstdint>
#include <memory>

#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "network/IpConnectionData.h"

// One request or answer of the field-group conversation: a code and a list of strings, on the
// wire the Long magic, the Long code, the Long string count and one Text per string.
class ExternalLinkMessage {
public:
    static constexpr int32_t kMagic = 12738237;

    static constexpr int32_t kErrorAnswer = 1;
    static constexpr int32_t kConnect = 2;
    static constexpr int32_t kConnectAnswer = 3;
    static constexpr int32_t kFieldNames = 4;
    static constexpr int32_t kFieldNamesAnswer = 5;
    static constexpr int32_t kGetField = 6;
    static constexpr int32_t kGetFieldAnswer = 7;
    static constexpr int32_t kSetField = 8;
    static constexpr int32_t kSetFieldAnswer = 9;
    static constexpr int32_t kFieldUpdate = 10;
    static constexpr int32_t kUpdatedData = 12;
    static constexpr int32_t kUpdatedDataAnswer = 13;
    static constexpr int32_t kCanUpdate = 14;
    static constexpr int32_t kCanUpdateAnswer = 15;

    int32_t GetCode() const { return code; }
    const StringList* GetList() const { return strings.get(); }

    void MakeErrorAnswer(const char* text);
    void MakeConnect(const char* group, const char* password, bool updateMode);
    void MakeConnectAnswer(const char* text, bool success);
    void MakeFieldNamesRequest();
    void MakeFieldNamesAnswer();
    void MakeGetField(const char* field);
    void MakeGetFieldAnswer();
    void MakeSetField(const char* field, bool append);
    void MakeSetFieldAnswer();
    void MakeFieldUpdate(const char* field);
    void MakeUpdatedData(const char* field);
    void MakeUpdatedDataAnswer();
    void MakeCanUpdate(const char* field);
    void MakeCanUpdateAnswer(bool updatable);

    // Appends the name, the decimal line count and the lines.
    void AppendBlock(const char* name, const StringList& lines);
    void AppendLines(const StringList& lines);
    void SetList(std::unique_ptr<StringList> list);
    std::unique_ptr<StringList> TakeList();
    // Empties the text, then moves the first string into it; false when none is left.
    bool GetNextString(TextString& text);

    std::unique_ptr<IpConnectionData> Encode() const;
    // Takes the message apart (and destroys it). A message without the magic gives code 0 and
    // the error "Illegal communication protocol used". A count larger than the strings that
    // follow reads only the strings there are.
    int32_t Decode(std::unique_ptr<IpConnectionData> data, TextString& error);

    // "TRUE" and "FALSE"; only "TRUE", exactly, reads as yes.
    static const char* FlagText(bool flag) { return flag ? "TRUE" : "FALSE"; }
    static bool IsTrue(const char* text);

private:
    void Start(int32_t newCode);
    void Add(const char* text);

    int32_t code = 0;
    std::unique_ptr<StringList> strings;
};

/*
 * Builds, encodes and decodes the messages of a link. Apart from MakeFieldNamesRequest, the Make
 * functions begin with Start, which sets the code and an empty list, and the strings are added in
 * the order in which the receiver takes them off with GetNextString. Encode leaves the message as
 * it was, while Decode replaces whatever it held.
 */
#include "network/ExternalLinkMessage.h"

#include <cstring>

void ExternalLinkMessage::MakeErrorAnswer(const char* text) {
    Start(kErrorAnswer);
    Add(text);
    // The text comes first and the flag second, as in the connect answer, so a reader of either
    // takes them in the same order.
    Add(FlagText(false));
}

void ExternalLinkMessage::MakeConnect(const char* group, const char* password, bool updateMode) {
    Start(kConnect);
    Add(group);
    Add(password);
    Add(FlagText(updateMode));
}

void ExternalLinkMessage::MakeConnectAnswer(const char* text, bool success) {
    Start(kConnectAnswer);
    Add(text);
    Add(FlagText(success));
}

void ExternalLinkMessage::MakeFieldNamesRequest() {
    code = kFieldNames;
    // Without a list, Encode writes a count of 0 and no texts.
    strings.reset();
}

void ExternalLinkMessage::MakeFieldNamesAnswer() {
    Start(kFieldNamesAnswer);
}

void ExternalLinkMessage::MakeGetField(const char* field) {
    Start(kGetField);
    Add(field);
}

void ExternalLinkMessage::MakeGetFieldAnswer() {
    Start(kGetFieldAnswer);
}

void ExternalLinkMessage::MakeSetField(const char* field, bool append) {
    Start(kSetField);
    Add(field);
    Add(FlagText(append));
}

void ExternalLinkMessage::MakeSetFieldAnswer() {
    Start(kSetFieldAnswer);
    Add("OK");
    Add(FlagText(true));
}

void ExternalLinkMessage::MakeFieldUpdate(const char* field) {
    Start(kFieldUpdate);
    Add(field);
}

void ExternalLinkMessage::MakeUpdatedData(const char* field) {
    Start(kUpdatedData);
    Add(field);
}

void ExternalLinkMessage::MakeUpdatedDataAnswer() {
    Start(kUpdatedDataAnswer);
    Add("OK");
    Add(FlagText(true));
}

void ExternalLinkMessage::MakeCanUpdate(const char* field) {
    Start(kCanUpdate);
    Add(field);
}

void ExternalLinkMessage::MakeCanUpdateAnswer(bool updatable) {
    Start(kCanUpdateAnswer);
    Add("OK");
    Add(FlagText(updatable));
}

// A block named A with two lines becomes the strings A, 2, first line, second line; the count
// tells the reader where the next block's name begins.
void ExternalLinkMessage::AppendBlock(const char* name, const StringList& lines) {
    Add(name);
    TextString count;
    count.AppendNumber(lines.GetCount());
    Add(count.GetText());
    AppendLines(lines);
}

void ExternalLinkMessage::AppendLines(const StringList& lines) {
    for (const ListItem* item = lines.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto& line = static_cast<const TextItem&>(*item);
        if (!strings) {
            strings = std::make_unique<StringList>();
        }
        // The line is copied, so the source list stays whole.
        strings->AddTail(std::make_unique<TextItem>(line));
    }
}

void ExternalLinkMessage::SetList(std::unique_ptr<StringList> list) {
    strings = std::move(list);
}

std::unique_ptr<StringList> ExternalLinkMessage::TakeList() {
    // The move leaves strings null, so GetNextString returns false until something is added again.
    return std::move(strings);
}

bool ExternalLinkMessage::GetNextString(TextString& text) {
    text.Clear();
    return strings && strings->TakeFirstText(text);
}

std::unique_ptr<IpConnectionData> ExternalLinkMessage::Encode() const {
    auto data = std::make_unique<IpConnectionData>();
    data->AddLong(kMagic);
    data->AddLong(code);
    data->AddLong(strings ? strings->GetCount() : 0);
    if (strings) {
        for (const ListItem* item = strings->GetFirst(); item != nullptr; item = item->GetNext()) {
            data->AddText(static_cast<const TextItem&>(*item).text);
        }
    }
    return data;
}

int32_t ExternalLinkMessage::Decode(std::unique_ptr<IpConnectionData> data, TextString& error) {
    error.Clear();
    strings.reset();
    code = 0;
    if (!data) {
        error = "Illegal communication protocol used";
        return code;
    }
    int32_t magic = 0;
    if (!data->GetNextLong(magic) || magic != kMagic) {
        error = "Illegal communication protocol used";
        return code;
    }
    int32_t count = 0;
    data->GetNextLong(code);
    data->GetNextLong(count);
    // A count of zero or less leaves strings null, not an empty list, so callers of GetList and
    // TakeList have to allow for null.
    if (count > 0) {
        strings = std::make_unique<StringList>();
        TextString text;
        // With a count of 5 and two texts present, the loop ends after two passes.
        for (int32_t taken = 0; taken < count && !data->IsEmpty(); ++taken) {
            data->GetNextText(text);
            auto item = std::make_unique<TextItem>(nullptr);
            item->text = std::move(text);
            strings->AddTail(std::move(item));
        }
    }
    return code;
}

bool ExternalLinkMessage::IsTrue(const char* text) {
    // strcmp must not be given null, so null is tested first and reads as no.
    return text != nullptr && std::strcmp(text, "TRUE") == 0;
}

void ExternalLinkMessage::Start(int32_t newCode) {
    code = newCode;
    strings = std::make_unique<StringList>();
}

// Makes the list when TakeList or MakeFieldNamesRequest has left none, so that strings can still
// be added.
void ExternalLinkMessage::Add(const char* text) {
    if (!strings) {
        strings = std::make_unique<StringList>();
    }
    strings->AddString(text);
}

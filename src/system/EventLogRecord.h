#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"

// The time a record was written, in local time.
struct EventLogTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t dayOfWeek = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t milliseconds = 0;
};

// One record as read from a log, or one entry to be written.
class EventLogRecord {
public:
    // Empties the strings, the texts and the data bytes, zeroes numbers and time.
    void Reset();
    void AddString(const TextString& text) { strings.push_back(text); }
    // The message as the event viewer shows it, formatted on the first request.
    const TextString& GetMessageText();

    std::vector<TextString> strings;
    TextString sourceName;
    TextString accountName;
    TextString accountDomain;
    TextString computerName;
    TextString logName;
    TextString rawData;
    uint32_t sequenceNumber = 0;
    uint32_t eventId = 0;
    uint16_t eventType = 0;
    uint16_t category = 0;
    EventLogTime timeGenerated;

private:
    TextString messageText;
    bool messageFormatted = false;
};

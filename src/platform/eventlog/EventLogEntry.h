#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Event types, as the event log numbers them.
enum EventLogType : uint16_t {
    kEventLogError = 1,
    kEventLogWarning = 2,
    kEventLogInformation = 4,
    kEventLogAuditSuccess = 8,
    kEventLogAuditFailure = 16,
};

// One record of an event log.
struct EventLogEntry {
    // Numbered from 1 in the order of writing, per log.
    uint32_t recordNumber = 0;
    // Seconds since 1970-01-01 UTC.
    int64_t timeGenerated = 0;
    uint32_t eventId = 0;
    uint16_t eventType = 0;
    uint16_t category = 0;
    std::string sourceName;
    std::string computerName;
    // The account that reported the record; empty when none was given.
    std::string userName;
    std::string userDomain;
    std::vector<std::string> strings;
    std::string data;
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ListItem.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "network/ExternalLinkMessage.h"

// A field's value as a sign-on gives it.
struct LinkFieldValue {
    TextString name;
    std::unique_ptr<StringList> lines;
};
using LinkFieldValues = std::vector<LinkFieldValue>;

// Where a link connects to and how it signs on; kept by the link's task for reconnecting.
struct ConnectRequest {
    TextString host;
    int port = 0;
    TextString group;
    TextString password;
    bool updateMode = false;
    int32_t reconnectSeconds = 0;
    // The values of the first sign-on go back with its answer instead of as field updates.
    bool valuesInAnswer = false;
};

// One request of a link's caller to the link's task.
struct LinkRequest : ListItem {
    enum class Kind { Connect, Disconnect, Message };
    // What a waiting request expects; none between requests.
    enum Pending : int32_t {
        kNone = 0,
        kConnect = 1,
        kFieldNames = 3,
        kGetField = 4,
        kSetField = 5,
        kUpdatedData = 6,
        kCanUpdate = 7
    };

    Kind kind = Kind::Message;
    // The caller's number for the request, which its answer carries.
    std::uint64_t sequence = 0;
    int32_t pending = kNone;
    std::unique_ptr<ExternalLinkMessage> message;
    ConnectRequest connect;
};

#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"
#include "network/ExternalLinkMessage.h"

// Where a link connects to and how it signs on; kept by the link's task for reconnecting.
struct ConnectRequest {
    TextString host;
    int port = 0;
    TextString group;
    TextString password;
    bool updateMode = false;
    int32_t reconnectSeconds = 0;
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

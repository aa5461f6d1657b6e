/*
 * Carries one event of a connection to its consumer, as a kind, a text and an optional message
 * that the event owns.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"
#include "network/IpConnectionData.h"

// What a client connection makes of a notification of its socket.
class IpConnectionNotification : public ListItem {
public:
    static constexpr int32_t kConnected = 1;
    static constexpr int32_t kError = 2;
    static constexpr int32_t kEnded = 3;
    static constexpr int32_t kMessage = 4;

    IpConnectionNotification(int32_t kind, const TextString& text,
                             std::unique_ptr<IpConnectionData> message = nullptr)
        : kind(kind), text(text), message(std::move(message)) {}

    int32_t kind;
    TextString text;
    // IpConnectionClient fills this for kMessage only, with an empty text beside it.
    std::unique_ptr<IpConnectionData> message;
};

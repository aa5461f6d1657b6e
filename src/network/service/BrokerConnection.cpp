/*
 * Holds what the broker's peers share: a socket, a serial drawn at construction and the sending of
 * messages. The destructor closes the socket.
 */
#include "network/service/BrokerConnection.h"

#include <atomic>

namespace {

std::atomic<int32_t> serialCounter{0};

// Counts up from 1 and skips 0, which stands for no peer.
int32_t NextSerial() {
    int32_t serial = ++serialCounter;
    // The counter can wrap round to 0 after the negative values.
    while (serial == 0) {
        serial = ++serialCounter;
    }
    return serial;
}

}  // namespace

BrokerConnection::BrokerConnection(BrokerConnectionList& owner, int32_t key)
    : owner(owner), socket(key, true), serial(NextSerial()) {
    // Notifications carry the serial back, which tells this peer from a later one with the same
    // connection id.
    socket.SetNotifyParameter(serial);
}

BrokerConnection::~BrokerConnection() {
    socket.Close();
}

bool BrokerConnection::OnReceive(std::unique_ptr<IpConnectionData> /*message*/) {
    return true;
}

void BrokerConnection::Send(std::unique_ptr<IpConnectionData> message) {
    socket.SendData(std::move(message), false);
}

void BrokerConnection::SendText(const char* text) {
    auto message = std::make_unique<IpConnectionData>();
    message->AddText(text);
    Send(std::move(message));
}

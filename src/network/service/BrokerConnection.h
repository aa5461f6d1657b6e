#pragma once

#include <cstdint>
#include <memory>

#include "foundation/TextString.h"
#include "network/IpConnectionData.h"
#include "network/service/ServiceConnectionSocket.h"

class BrokerConnectionList;
class User;

// One accepted connection of the broker, a provider's or a caller's. The subclasses carry out
// the broker's half of the protocol; the base answers as a peer that takes part in nothing.
class BrokerConnection {
public:
    BrokerConnection(BrokerConnectionList& owner, int32_t key);
    virtual ~BrokerConnection();
    BrokerConnection(const BrokerConnection&) = delete;
    BrokerConnection& operator=(const BrokerConnection&) = delete;

    virtual std::unique_ptr<IpConnectionData> GetStatusAnswer() const { return nullptr; }
    // False when the connection must be removed.
    virtual bool OnReceive(std::unique_ptr<IpConnectionData> message);
    virtual bool IsTimedOut(int64_t /*now*/) { return false; }
    virtual bool Matches(const TextString& /*service*/, const TextString& /*password*/) const {
        return false;
    }
    virtual void TryServe() {}
    virtual bool IsReady() const { return false; }
    virtual void AcceptCall(User& /*user*/) {}
    virtual void DeliverReply(std::unique_ptr<IpConnectionData> /*message*/) {}
    virtual int32_t GetState() const { return 0; }
    // The partner has reset or closed the connection, which goes now.
    virtual void OnPartnerGone() {}

    ServiceConnectionSocket& GetSocket() { return socket; }
    void Send(std::unique_ptr<IpConnectionData> message);
    // A message of one text, as the broker's refusals and time-outs are.
    void SendText(const char* text);

    int32_t GetConnectionId() const { return connectionId; }
    void SetConnectionId(int32_t id) { connectionId = id; }
    int32_t GetSerial() const { return serial; }
    const TextString& GetName() const { return name; }
    bool IsDisconnectLogged() const { return disconnectLogged; }
    void SetDisconnectLogged() { disconnectLogged = true; }

protected:
    BrokerConnectionList& owner;
    TextString name{"connection"};

private:
    ServiceConnectionSocket socket;
    int32_t connectionId = 0;
    const int32_t serial;
    bool disconnectLogged = false;
};

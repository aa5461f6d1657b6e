#pragma once

#include <cstdint>
#include <memory>

#include "network/service/BrokerConnection.h"

// A caller's connection to the caller port: one greeting, one CALL or STATUS request, one
// answer. Timed out with "ERROR timed out" when its deadline passes.
class User : public BrokerConnection {
public:
    static constexpr int32_t kGreeting = 0xCEFD2F;
    // From the connection's acceptance until its request arrives.
    static constexpr int64_t kFirstDeadlineSeconds = 20;

    enum State : int32_t {
        kWaitingForLabel = 0,
        kWaitingForRequest = 1,
        kWaitingForProvider = 2,
        kWaitingForStatus = 3,
        kForwarded = 4,
        kDone = 5
    };

    User(BrokerConnectionList& owner, int64_t now);

    bool OnReceive(std::unique_ptr<IpConnectionData> message) override;
    bool IsTimedOut(int64_t now) override;
    void TryServe() override;
    void DeliverReply(std::unique_ptr<IpConnectionData> message) override;
    int32_t GetState() const override { return state; }
    // A request that waits for a provider or a status goes with its caller.
    void OnPartnerGone() override;

    // Gives up the held request with the caller's address appended, for forwarding.
    std::unique_ptr<IpConnectionData> TakeRequest();

private:
    bool Greet(IpConnectionData& message);
    // A caller that has gone cannot be answered: its request is dropped (the connection goes
    // with the report of its end). True when it was. Asked only once a provider is ready for the
    // request, so that a call costs one look; a request that waits goes with its caller's end
    // (OnPartnerGone).
    bool DropIfCallerGone();
    void TakeRequestMessage(std::unique_ptr<IpConnectionData> message);

    int32_t state = kWaitingForLabel;
    TextString request;
    TextString serviceName;
    TextString password;
    TextString callerAddress;
    std::unique_ptr<IpConnectionData> heldRequest;
    int64_t deadline;
    int32_t servingSerial = 0;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/service/BrokerConnection.h"

// A script's connection to the provider port: signs on once with a service name, a password
// and the names of its variables, then serves one forwarded call at a time.
class Provider : public BrokerConnection {
public:
    static constexpr int32_t kSignOnTag = 0x1B76F03;
    static constexpr int32_t kBareReadyTag = 0x35AF726;

    enum State : int32_t {
        kWaitingForSigningOn = 0,
        kReady = 1,
        kServing = 2,
        kWaitingForAfterReply = 3
    };

    explicit Provider(BrokerConnectionList& owner);

    std::unique_ptr<IpConnectionData> GetStatusAnswer() const override;
    bool OnReceive(std::unique_ptr<IpConnectionData> message) override;
    bool Matches(const TextString& service, const TextString& password) const override;
    bool IsReady() const override { return state == kReady; }
    void AcceptCall(User& user) override;
    int32_t GetState() const override { return state; }

    // Whether the provider is still serving the call of the caller with that serial.
    bool IsServing(int32_t userSerial) const {
        return state == kServing && servedSerial == userSerial;
    }

private:
    bool SignOn(IpConnectionData& message);
    void TakeVariableNames(IpConnectionData& message, int32_t count);
    void HandleReply(std::unique_ptr<IpConnectionData> message);
    bool HandleAfterReply(IpConnectionData& message);

    int32_t state = kWaitingForSigningOn;
    TextString serviceName;
    TextString password;
    // The variable names of the sign-on one after the other, and where each ends: a sign-on
    // may carry a million names, which a string object each would make cost many times their
    // bytes.
    std::string variableNames;
    std::vector<uint32_t> variableNameEnds;
    // The caller of the call under way: set by each accepted call, read only while serving.
    int32_t servedConnectionId = 0;
    int32_t servedSerial = 0;
};

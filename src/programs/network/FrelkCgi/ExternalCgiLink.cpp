/*
 * Carries out the link interface by passing each call to the ExternalLinkClient with fixed
 * settings: a connection for updating without reconnecting, and a SetField whose last argument is
 * false. Results and errors come back from the client unchanged.
 */
#include "programs/network/FrelkCgi/ExternalCgiLink.h"

bool ExternalCgiLink::Connect(const char* host, int port, const char* group, const char* password,
                              TextString& error) {
    constexpr bool kUpdateMode = true;
    constexpr int32_t kNoReconnecting = 0;
    return client.Connect(host, port, group, password, kUpdateMode, kNoReconnecting, error);
}

std::unique_ptr<StringList> ExternalCgiLink::GetField(const char* name) {
    return client.GetField(name);
}

bool ExternalCgiLink::CanUpdateField(const char* name) {
    return client.CanUpdateField(name);
}

void ExternalCgiLink::SetField(std::unique_ptr<StringList> lines, const char* name) {
    constexpr bool kReplace = false;
    // Ownership of the lines passes on to the client, so the caller's list is gone after the call.
    client.SetField(std::move(lines), name, kReplace);
}

void ExternalCgiLink::Disconnect() {
    client.Disconnect();
}

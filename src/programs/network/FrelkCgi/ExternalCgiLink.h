/*
 * Fits one ExternalLinkClient, held by value, to the FrelkCgiLink interface, so that each object
 * has a client of its own and the extension works with the interface alone.
 */
#pragma once

#include "network/ExternalLinkClient.h"
#include "programs/network/FrelkCgi/FrelkCgiLink.h"

// A request's link through the field-group link client.
class ExternalCgiLink final : public FrelkCgiLink {
public:
    bool Connect(const char* host, int port, const char* group, const char* password,
                 TextString& error) override;
    std::unique_ptr<StringList> GetField(const char* name) override;
    bool CanUpdateField(const char* name) override;
    void SetField(std::unique_ptr<StringList> lines, const char* name) override;
    void Disconnect() override;

private:
    ExternalLinkClient client;
};

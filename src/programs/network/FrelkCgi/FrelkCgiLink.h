#pragma once

#include <memory>

#include "foundation/StringList.h"
#include "foundation/TextString.h"

// The extension's connection to a group host for one request: signed on in update mode, so
// that every read and write is a request to the host, and never reconnecting.
class FrelkCgiLink {
public:
    virtual ~FrelkCgiLink() = default;

    // True when the host accepted the sign-on; otherwise the error receives the reason.
    virtual bool Connect(const char* host, int port, const char* group, const char* password,
                         TextString& error) = 0;
    virtual std::unique_ptr<StringList> GetField(const char* name) = 0;
    virtual bool CanUpdateField(const char* name) = 0;
    // Replaces the field's lines when the host lets clients change it.
    virtual void SetField(std::unique_ptr<StringList> lines, const char* name) = 0;
    virtual void Disconnect() = 0;
};

#pragma once

#include "foundation/TextString.h"

// A failed registry access, carrying one message text.
class RegistryAccessException {
public:
    explicit RegistryAccessException(const char* message) : message(message) {}

    void AppendDetail(const char* detail) { message.Append(detail); }
    const char* GetExceptionText() const { return message.GetText(); }

private:
    TextString message;
};

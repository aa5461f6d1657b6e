#pragma once

#include "foundation/TextString.h"

// A failed registry access, carrying one message text.
class RegistryAccessException {
public:
    explicit RegistryAccessException(const char* message) : message_(message) {}

    void AppendDetail(const char* detail) { message_.Append(detail); }
    const char* GetExceptionText() const { return message_.GetText(); }

private:
    TextString message_;
};

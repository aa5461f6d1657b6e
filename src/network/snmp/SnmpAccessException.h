#pragma once

#include "foundation/TextString.h"

// The one failure of the SNMP access layer: its text is what a script sees as the status.
class SnmpAccessException {
public:
    explicit SnmpAccessException(TextString message) : message(std::move(message)) {}

    const TextString& GetMessage() const { return message; }

private:
    TextString message;
};

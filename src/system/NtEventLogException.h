#pragma once

#include "foundation/TextString.h"

// A failure of the event log; line breaks and tabs in the message become blanks.
class NtEventLogException {
public:
    explicit NtEventLogException(const char* text);
    void Append(const char* text);
    const TextString& GetMessage() const { return message; }

private:
    TextString message;
};

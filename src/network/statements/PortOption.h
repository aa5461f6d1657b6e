#pragma once

#include <cstdint>

#include "foundation/OptionNumbers.h"
#include "foundation/TextString.h"

// A port a statement is given is never cut to another one, nor read from the start of a text:
// all of the text must be one whole number ("2E3" is 2000).
class PortOption {
public:
    // The port the text names; 0 for an empty text (the caller's default). A text that is not
    // one whole number of 32 bits (" ", "abc", "12abc", "1.5", "1e12") is refused into the
    // numbers, with 0. A number no connection takes (beyond 65535) is the connection's to refuse.
    static int32_t Read(const TextString& text, OptionNumbers& numbers);
};

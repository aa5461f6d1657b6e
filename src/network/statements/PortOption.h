#pragma once

#include <cstdint>

#include "foundation/OptionNumbers.h"
#include "foundation/TextString.h"

// A port a statement is given is never cut to another one, nor read from the start of a text:
// all of the text must be one whole number ("2E3" is 2000) from 0 to 65535.
class PortOption {
public:
    // The port the text names; 0 for an empty text or 0 (the caller's default). A text that is
    // not one whole number from 0 to 65535 (" ", "abc", "12abc", "1.5", "-1", "70000") is
    // refused into the numbers, with 0.
    static int32_t Read(const TextString& text, OptionNumbers& numbers);
};

#pragma once

#include <cstdint>

#include "foundation/OptionNumbers.h"
#include "foundation/TextString.h"

// A port a statement is given is never cut to another one, nor read from the start of a text:
// all of the text must be one whole number ("2E3" is 2000) up to 65535.
class PortOption {
public:
    // For a statement where 0 asks for its default (LISTEN, SEND, SERVICE): the port the text
    // names; 0 for an empty text or 0. A text that is not one whole number from 0 to 65535
    // (" ", "abc", "12abc", "1.5", "-1", "70000") is refused into the numbers, with 0.
    static int32_t Read(const TextString& text, OptionNumbers& numbers);
    // For a statement where every port of 0 or less asks for its default (EXTERNAL PORT and
    // LINK, FTP CONNECT, MAIL SERVER): the same, but a whole number below 0 gives 0 too; "-1"
    // is 0, "70000" and "abc" are refused.
    static int32_t ReadDefaultingBelowOne(const TextString& text, OptionNumbers& numbers);
};

/*
 * Both readers only add the option name PORT; OptionNumbers does the parsing and refusing.
 */
#include "network/statements/PortOption.h"

int32_t PortOption::Read(const TextString& text, OptionNumbers& numbers) {
    return numbers.Port(text, "PORT");
}

int32_t PortOption::ReadDefaultingBelowOne(const TextString& text, OptionNumbers& numbers) {
    return numbers.PortDefaultingBelowOne(text, "PORT");
}

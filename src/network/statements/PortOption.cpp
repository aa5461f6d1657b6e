#include "network/statements/PortOption.h"

int32_t PortOption::Read(const TextString& text, OptionNumbers& numbers) {
    return numbers.Port(text, "PORT");
}

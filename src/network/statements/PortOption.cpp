#include "network/statements/PortOption.h"

int32_t PortOption::Read(const TextString& text, OptionNumbers& numbers) {
    return text.IsBlank() ? 0 : numbers.Whole32(text, "PORT");
}

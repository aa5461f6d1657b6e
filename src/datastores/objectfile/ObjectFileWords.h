#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// The little-endian 32-bit words that the index and object chains of an object file hold.

// Word number `index` of a chain's data; a chain too short to hold it is a damaged file.
int32_t ChainWordAt(const TextString& data, int64_t index);

void AppendChainWord(TextString& data, int32_t value);

// Throws the error of a file whose structure is damaged.
[[noreturn]] void FailObjectFileFormat();

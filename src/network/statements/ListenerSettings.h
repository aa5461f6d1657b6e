#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// What a LISTEN statement asked for. Each connection task keeps its own reference, so a
// LISTEN STOP or a new LISTEN on the port does not pull it from under running connections.
struct ListenerSettings {
    TextString procedure;
    TextString key;
    int32_t port = 0;
    bool simple = false;
};

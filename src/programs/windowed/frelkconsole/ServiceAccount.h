#pragma once

#include "foundation/TextString.h"

// The account a new service runs under; an empty user (and domain) means the system's.
struct ServiceAccount {
    TextString user;
    TextString domain;
    TextString password;
};

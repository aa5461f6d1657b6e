#pragma once

#include <string>
#include <string_view>

namespace platform {

// Tells whether a directory below the top of a tree that a copy writes into passes a symbolic
// link at one of its levels: a copy there would leave the tree (and could land in the source's
// own). The top itself is what the caller's name names and is never looked at. A walk's entries
// come directory by directory, so the levels of one directory are looked at once.
class LinkedLevels {
public:
    // The top directory, with or without a separator at its end ("" the current directory).
    explicit LinkedLevels(std::string_view top);

    // The directory's levels below the top, each ended by '/' or '\' ("a/b/"; "" the top).
    bool Passes(std::string_view relativeDirectory);

private:
    std::string top;
    std::string lookedAt;
    bool looked = false;
    bool passes = false;
};

}  // namespace platform

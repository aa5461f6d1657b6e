#pragma once

#include <cstdint>
#include <string>

// FrelkApp's own tracing, from its command line: the mask as given (hexadecimal) and the file
// that receives the trace records. A trace file is only taken with a mask other than 0.
struct HostTrace {
    uint32_t mask = 0;
    std::string flagsText = "FFFFFFFF";
    std::string fileName;

    bool IsOn() const { return mask != 0 && !fileName.empty(); }
};

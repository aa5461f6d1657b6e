#pragma once

#include <cstdint>
#include <deque>
#include <string>

// One named variable of the control: its lines (length-counted bytes), or the file whose
// contents are sent in their place, or the file its received value is written to.
struct ServiceVariable {
    std::string name;
    std::deque<std::string> lines;
    std::string inputFile;
    std::string outputFile;
    bool append = false;
    int32_t offset = 0;
    int32_t maximumSize = 0;

    bool IsInput() const { return !inputFile.empty() || !lines.empty(); }
    bool IsOutputFile() const { return !outputFile.empty(); }
};

#pragma once

#include <stdexcept>
#include <string>

// A failed automation call: its message is what the COM statement reports as its status.
class DynamicComException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

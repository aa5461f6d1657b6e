#pragma once

#include <cstdint>

// A keyword option of a statement: 1 once its setter ran, 0 while not given. The statement's
// procedure takes it, which resets it for the next statement.
class OptionFlag {
public:
    void Set(uint8_t flag) { value = flag; }
    uint8_t Take() {
        const uint8_t taken = value;
        value = 0;
        return taken;
    }
    uint8_t Get() const { return value; }

private:
    uint8_t value = 0;
};

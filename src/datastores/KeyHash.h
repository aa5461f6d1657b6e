#pragma once

#include <cstdint>

// The hash that places a key in one of a number of slots: the key parts are folded in one by
// one, and the bucket is the running value modulo the slot count. A part that reads as a plain
// decimal number is hashed as its double value, so "12", " 12", "12.0" and "+12" meet in one
// slot. Hash files store records by these buckets, so the function must never change.
class KeyHash {
public:
    // Starts a new key for a table of that many slots.
    void Start(uint32_t slots);
    // Folds in one key part; a length below 0 takes the bytes up to the first zero byte.
    void Add(const char* bytes, int length);
    // The running value modulo the slot count; 0 for a table without slots.
    uint32_t GetBucket() const;

    // The bit position of the slot count's highest set bit (24 without slots): the range of
    // the shifts that spread the bytes of a part.
    int GetWidth() const { return width; }

private:
    uint32_t PartValue(const unsigned char* bytes, int length) const;

    int16_t width = 0;
    uint32_t partCount = 0;
    uint32_t slots = 0;
    uint32_t value = 0;
};

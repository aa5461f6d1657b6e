/*
 * Turns time, date and timestamp structs into bytes and back, with each member at a fixed offset:
 * 6 bytes for a time or a date, 16 for a timestamp. Values are split by shifts, so the stored form
 * does not depend on the processor's byte order. A Store function and its Load must keep the same
 * offsets, and the caller provides the room, as no length is passed.
 */
#pragma once

#include <cstdint>

#include "datastores/hashfile/FieldTimes.h"
#include "foundation/LittleEndian.h"

// The stored forms of times and dates: their 16-bit members little-endian in order, then the
// timestamp's 32-bit fraction.

inline void PutLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline uint16_t GetLe16(const uint8_t* at) {
    // The bytes E8 07 give 232 + 7 * 256 = 2024.
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline void StoreTime(uint8_t* at, const TimeStruct& time) {
    PutLe16(at, time.hour);
    PutLe16(at + 2, time.minute);
    PutLe16(at + 4, time.second);
}

inline TimeStruct LoadTime(const uint8_t* at) {
    return {GetLe16(at), GetLe16(at + 2), GetLe16(at + 4)};
}

inline void StoreDate(uint8_t* at, const DateStruct& date) {
    // A negative year survives the unsigned form: -1 is stored as FF FF and cast back to -1 by
    // LoadDate.
    PutLe16(at, static_cast<uint16_t>(date.year));
    PutLe16(at + 2, date.month);
    PutLe16(at + 4, date.day);
}

inline DateStruct LoadDate(const uint8_t* at) {
    return {static_cast<int16_t>(GetLe16(at)), GetLe16(at + 2), GetLe16(at + 4)};
}

inline void StoreTimestamp(uint8_t* at, const TimestampStruct& stamp) {
    PutLe16(at, static_cast<uint16_t>(stamp.year));
    PutLe16(at + 2, stamp.month);
    PutLe16(at + 4, stamp.day);
    PutLe16(at + 6, stamp.hour);
    PutLe16(at + 8, stamp.minute);
    PutLe16(at + 10, stamp.second);
    PutLe32(at + 12, stamp.fraction);
}

inline TimestampStruct LoadTimestamp(const uint8_t* at) {
    return {static_cast<int16_t>(GetLe16(at)),
            GetLe16(at + 2),
            GetLe16(at + 4),
            GetLe16(at + 6),
            GetLe16(at + 8),
            GetLe16(at + 10),
            GetLe32(at + 12)};
}

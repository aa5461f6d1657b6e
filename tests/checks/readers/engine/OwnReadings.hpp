// A header's readings are flagged as a source's are.
#include <cstdlib>

inline unsigned long HeaderReading(const char* text) {
    // flags: strtoul
    return strtoul(text, nullptr, 10);
}

inline long HeaderCast(double (*ReadReal)(const char*), const char* text) {
    // flags: (long)ReadReal
    return (long)ReadReal(text);
}

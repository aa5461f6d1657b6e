// The readers themselves may convert as they must.
#include <cstdlib>

double Reader(const char* text) {
    return std::strtod(text, nullptr);
}

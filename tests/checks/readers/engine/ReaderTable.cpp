// flags, in the file: strtoll
// A reading whose address is kept in a table is linked though no line calls it.
#include <cstdlib>

namespace {

long long (*const kReaders[])(const char*, char**, int) = {strtoll};

}  // namespace

long long ReadWith(int which, const char* text) {
    return kReaders[which](text, nullptr, 10);
}

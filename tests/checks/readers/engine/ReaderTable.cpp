// A reading whose address is kept in a table is found where the table's entry is taken.
#include <cstdlib>

namespace {

long long (*const kReaders[])(const char*, char**, int) = {strtoll};

}  // namespace

long long ReadWith(int which, const char* text) {
    // flags: strtoll
    return kReaders[which](text, nullptr, 10);
}

// Opens of named files by their own means, each marked for the check, beside what looks like
// one and is not.
#include <fcntl.h>

#include <cstdio>
#include <fstream>

void ReadsByItsOwnMeans(const char* name, Helper& helper) {
    // flags: fopen
    std::FILE* file = fopen(name, "r");
    // flags: ifstream
    std::ifstream stream(name);
    // flags: open
    const int fd = ::open(name, O_RDONLY);
    // flags: open
    if (open(name, O_WRONLY) < 0) {
        return;
    }
    // flags: sqlite3_open_v2
    Sqlite().sqlite3_open_v2(name, &db, 0, nullptr);
    // flags: QFile
    QFile settings(name);
    const OpenFile open(name);
    helper.open(name);
    helper->open(name);
    const char* text = "fopen(name)";  // fopen(name) in a comment
}

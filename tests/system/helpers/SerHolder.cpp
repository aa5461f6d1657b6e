// Holds a SER name for another process of a test: takes the named mutex of its one argument (a
// normalised name), writes "held" and a line feed, and keeps the name until its standard input
// ends; then it ends without releasing, so that the system frees what it held.
#include <unistd.h>

#include <cstdio>

#include "platform/locks/NamedMutex.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: frelk_ser_holder NAME\n", stderr);
        return 2;
    }
    platform::NamedMutex mutex(argv[1]);
    platform::EventObject neverSignalled(false, false);
    mutex.Acquire(platform::INFINITE, neverSignalled);
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    _exit(0);
}

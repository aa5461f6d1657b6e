#pragma once

#include <string>
#include <vector>

namespace platform {

// A program started with the caller's standard input, output and error, its other inheritable
// descriptors, its environment and its current directory, without a shell in between.
class ChildProcess {
public:
    // Starts words[0], looked up along PATH when it holds no '/', with words as its argument
    // vector. Returns 0, or the errno value that tells why the program could not be started
    // (EINVAL when there are no words).
    int Start(const std::vector<std::string>& words);

    // Waits without limit for the started program to end. Returns its exit code, or 128 plus
    // the number of the signal that ended it, as shells report it; -1 when nothing was started.
    int Wait();

private:
    int processId = -1;
};

}  // namespace platform

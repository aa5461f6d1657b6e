#include <cstdio>
#include <string>

#include "programs/mornik/BatchRunner.h"

// A command line that begins with '=' runs one statement as a batch and ends without any
// window: no display is needed and no window toolkit is loaded. The exit status is 0 when the
// run succeeded, else 1.
int main(int argc, char** argv) {
    std::string commandLine;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) {
            commandLine += ' ';
        }
        commandLine += argv[index];
    }
    if (!commandLine.empty() && commandLine.front() == '=') {
        return mornik::RunBatch(commandLine) ? 0 : 1;
    }
    std::fputs(
        "Mornik: the window mode is not available in this build.\n"
        "Run a statement as a batch: Mornik =OUTPUTFILE [/options] STATEMENT\n",
        stderr);
    return 1;
}

#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "support/ProgramRun.h"

// Runs the operation in a child process that may write no file beyond the size given, as a
// full disk would stop it, and returns the text the operation gave ("no child" when none
// could be started).
inline std::string RunWithFileSizeLimit(uintmax_t size,
                                        const std::function<std::string()>& operation) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no child";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return "no child";
    }
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{size, size};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string text = operation();
        const bool written =
            ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    // The text is far shorter than a pipe holds, so the child never waits for a reader.
    WaitForChild(child, std::chrono::seconds(60));
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(channel[0]);
    return text;
}

#pragma once

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

// Feeds standard input from a file or a text, or leaves it closed, for the life of the object,
// then gives the process its own standard input back. The stream's buffer and its end-of-file and
// error marks are dropped on both changes, so that what one test read does not show in the next.
class RedirectedStandardInput {
public:
    static RedirectedStandardInput FromFile(const std::string& path) {
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            throw std::runtime_error("cannot open " + path);
        }
        return RedirectedStandardInput(file);
    }

    // The text goes through a pipe; it must fit into the pipe's buffer.
    static RedirectedStandardInput FromText(const std::string& text) {
        int ends[2];
        if (pipe(ends) != 0 ||
            write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("cannot feed standard input");
        }
        close(ends[1]);
        return RedirectedStandardInput(ends[0]);
    }

    // Descriptor 0 free, as in a process that cron starts: the next descriptor opened gets it.
    static RedirectedStandardInput Closed() { return RedirectedStandardInput(-1); }

    RedirectedStandardInput(RedirectedStandardInput&& other) noexcept : saved(other.saved) {
        other.saved = -1;
    }
    RedirectedStandardInput(const RedirectedStandardInput&) = delete;
    RedirectedStandardInput& operator=(const RedirectedStandardInput&) = delete;
    RedirectedStandardInput& operator=(RedirectedStandardInput&&) = delete;

    ~RedirectedStandardInput() {
        if (saved < 0) {
            return;
        }
        dup2(saved, STDIN_FILENO);
        close(saved);
        Reset();
    }

private:
    // A source of -1 closes standard input.
    explicit RedirectedStandardInput(int source) : saved(dup(STDIN_FILENO)) {
        if (source < 0) {
            close(STDIN_FILENO);
        } else {
            dup2(source, STDIN_FILENO);
            close(source);
        }
        Reset();
    }

    static void Reset() {
        __fpurge(stdin);
        std::clearerr(stdin);
    }

    int saved;
};

/*
 * Runs a child program for as long as one object lives and learns its port from what the child
 * prints. The constructor makes a pipe, spawns the child with the write end as its standard output
 * and blocks in ReadPort until a line, the end of the output or the time limit comes. The
 * destructor sends SIGTERM and reaps the child.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// A test peer (a server written in Python) started for one test: it announces "READY <port>"
// on its standard output once it listens, and is stopped when the object goes.
class PeerProcess {
public:
    static constexpr int kStartMs = 30000;

    explicit PeerProcess(const std::vector<std::string>& arguments) {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            child = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent's own copy of the write end must be closed before reading: while it is open,
        // a child that exits early would bring no end of file.
        close(output[1]);
        ReadPort(output[0]);
        close(output[0]);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() {
        if (child > 0) {
            kill(child, SIGTERM);
            int status = 0;
            waitpid(child, &status, 0);
        }
    }

    // 0 when the peer did not start.
    int Port() const { return port; }

private:
    void ReadPort(int fd) {
        std::string announced;
        pollfd readable{fd, POLLIN, 0};
        while (announced.find('\n') == std::string::npos && poll(&readable, 1, kStartMs) == 1) {
            char buffer[64];
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            announced.append(buffer, static_cast<size_t>(count));
        }
        // "READY 8080" and its newline leave "8080" and the newline after the cut at 6; stoi stops
        // there and gives 8080.
        if (announced.rfind("READY ", 0) == 0) {
            port = std::stoi(announced.substr(6));
        }
    }

    pid_t child = -1;
    int port = 0;
};

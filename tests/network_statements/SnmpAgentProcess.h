/*
 * Runs snmpd for as long as one object lives. The constructor picks a port, writes a configuration
 * into the test's directory, spawns the agent with its output sent to files there, and polls the
 * log until the start-up line appears or the limit passes. The destructor stops the child.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/FreeLoopbackPort.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

// The system's SNMP agent on a free loopback UDP port, answering the community "vantel" with
// a system description of its own, for one test. It reads only its own configuration and logs
// to a file, whose start-up line tells that it serves.
class SnmpAgentProcess {
public:
    static constexpr const char* kDescription = "Frelk test agent";
    static constexpr std::chrono::seconds kStartLimit{30};

    explicit SnmpAgentProcess(const TempDirectory& directory) : port(FreeLoopbackPort(SOCK_DGRAM)) {
        const std::string configuration =
            directory.Write("snmpd.conf", "rocommunity vantel 127.0.0.1\nsysDescr " +
                                              std::string(kDescription) + "\n");
        const std::string log = directory.Path("snmpd.log");
        // -f keeps snmpd in the foreground, so that child is the agent itself and SIGTERM reaches
        // it. -Lo logs to standard output, which the file action below sends to the log file.
        std::vector<std::string> arguments{"/usr/sbin/snmpd",
                                           "-f",
                                           "-Lo",
                                           "-C",
                                           "-c",
                                           configuration,
                                           "udp:127.0.0.1:" + std::to_string(port)};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                         directory.Path("snmpd.err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        // argv points into the strings of arguments, so that vector must stay unchanged until the
        // spawn is done.
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            child = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        // A failed spawn leaves child at -1 and skips the wait. The log is read whole on each
        // pass, so a start-up line that was half written at one look is found at a later one.
        while (child > 0 && !serving && std::chrono::steady_clock::now() < deadline) {
            serving = ReadFileBytes(log).find("NET-SNMP version") != std::string::npos;
            if (!serving) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    SnmpAgentProcess(const SnmpAgentProcess&) = delete;
    SnmpAgentProcess& operator=(const SnmpAgentProcess&) = delete;
    ~SnmpAgentProcess() {
        if (child > 0) {
            kill(child, SIGTERM);
            try {
                WaitForChild(child, std::chrono::seconds(10));
            } catch (const std::runtime_error&) {
                // Killed by the wait.
            }
        }
    }

    // False when the spawn failed or the start-up line did not come in time; tests assert it
    // before they ask the agent.
    bool IsServing() const { return serving; }
    // "127.0.0.1:port", as a script's IPADDR names the agent.
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

private:
    int port;
    pid_t child = -1;
    bool serving = false;
};

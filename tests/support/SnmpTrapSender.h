#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

// Sends traps to a loopback port with the system's snmptrap: version 2c traps with the
// community "vantel" and the trap identifier .1.3.6.1.4.1.99.0.1, followed by the given
// variables ("OID type value" triples), or with Version1 a version 1 trap.
class SnmpTrapSender {
public:
    SnmpTrapSender(const TempDirectory& directory, int port)
        : directory(directory), target("127.0.0.1:" + std::to_string(port)) {}

    // True when snmptrap sent it.
    bool Send(const std::vector<std::string>& variables) const {
        std::vector<std::string> arguments{"snmptrap", "-v",   "2c", "-c",
                                           "vantel",   target, "",   ".1.3.6.1.4.1.99.0.1"};
        arguments.insert(arguments.end(), variables.begin(), variables.end());
        return RunProgram(directory, "/usr/bin/snmptrap", arguments).exitCode == 0;
    }
    // Enterprise .1.3.6.1.4.1.99, specific trap 5.
    bool SendVersion1(const std::vector<std::string>& variables) const {
        std::vector<std::string> arguments{
            "snmptrap",        "-v",        "1", "-c", "public", target,
            ".1.3.6.1.4.1.99", "127.0.0.1", "6", "5",  ""};
        arguments.insert(arguments.end(), variables.begin(), variables.end());
        return RunProgram(directory, "/usr/bin/snmptrap", arguments).exitCode == 0;
    }

private:
    const TempDirectory& directory;
    std::string target;
};

// Polls the condition until it holds or ten seconds passed; whether it held.
inline bool EventuallyTrue(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

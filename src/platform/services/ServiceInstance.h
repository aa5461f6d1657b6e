#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The mark of one start of a service: a random token that the service manager gives the
// launched process in its environment (kServiceInstanceVariable) and keeps in the service's
// status record. Every process the service starts inherits it, wherever it goes (a process
// group or a session of its own), and no other process has it. So the manager tells the
// service's processes by their mark, never by a process, group or session id, which passes to
// an unrelated program once the service's processes that held it have gone.
inline constexpr const char* kServiceInstanceVariable = "FRELK_SERVICE_INSTANCE";

// A new token: 32 lower-case hexadecimal digits of random bits.
std::string NewServiceInstanceToken();

// True for a text of the token's form (an empty text is none).
bool IsServiceInstanceToken(std::string_view text);

// The token this process was started with, or an empty text.
std::string OwnServiceInstanceToken();

// True when the process's environment, as it was started, holds the token as its variable.
bool CarriesServiceInstance(pid_t pid, std::string_view token);

// Sends the signal to the process only if it is the one the check describes: the check runs
// after a handle on the process has been taken, and the signal goes through that handle, so a
// process that ends meanwhile and whose id passes to another program is never reached. False
// (errno set, ESRCH when the check fails) when nothing was sent.
bool SignalProcessIf(pid_t pid, int signal, const std::function<bool()>& isTheProcess);

// Kills every process that carries the token, but this one. Nothing for a text that is no
// token.
void KillServiceInstanceProcesses(std::string_view token);

}  // namespace platform

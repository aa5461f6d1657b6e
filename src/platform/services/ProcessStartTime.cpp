/*
 * Reads a process's start time from its stat file in /proc by skipping the command name and
 * counting the fields after it.
 */
#include "platform/services/ProcessStartTime.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

constexpr size_t kMaxStatBytes = 4096;
// Fields of /proc/<pid>/stat after the command name: 1 is the state, 20 the start time.
constexpr int kStateField = 1;
constexpr int kStartTimeField = 20;

}  // namespace

std::optional<uint64_t> ProcessStartTime(pid_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat", std::ios::binary);
    std::string stat(kMaxStatBytes, '\0');
    file.read(stat.data(), static_cast<std::streamsize>(stat.size()));
    // Cuts the text to the bytes really read. A file that could not be opened leaves it empty, and
    // the search for the parenthesis then fails.
    stat.resize(static_cast<size_t>(file.gcount()));
    // The command name in parentheses may itself hold blanks and parentheses.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::string_view fields = std::string_view(stat).substr(nameEnd + 1);
    for (int field = 1; field <= kStartTimeField; ++field) {
        // From " S 1 20" the first round drops the blank, takes "S" and leaves " 1 20". At the end
        // of the text the search gives npos, which min limits to what is left.
        fields.remove_prefix(std::min(fields.find_first_not_of(' '), fields.size()));
        const std::string_view value = fields.substr(0, fields.find(' '));
        fields.remove_prefix(value.size());
        if (field == kStateField && (value == "Z" || value == "X")) {
            return std::nullopt;
        }
        if (field == kStartTimeField) {
            uint64_t start = 0;
            return ReadIntegerDigits(value, start) ? std::optional<uint64_t>(start) : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace platform

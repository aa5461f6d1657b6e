/*
 * Asks the system for its memory, processor count, kernel version and the account of the process.
 * Each function stands alone and falls back to a plain value when the system gives no answer.
 * Memory goes through ParseMemoryFacts, which works on text alone and adds the swap space to the
 * physical memory for the page file figures.
 */
#include "platform/system/SystemFacts.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

// The kilobytes of a "Name:   123 kB" line, in bytes; false for another name.
bool ReadField(std::string_view line, std::string_view name, uint64_t& bytes) {
    // The length test ensures that a character follows the name; the colon there rules out longer
    // names that merely begin alike.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != ':') {
        return false;
    }
    std::string_view rest = line.substr(name.size() + 1);
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    rest.remove_prefix(start);
    uint64_t kilobytes = 0;
    // For "MemTotal:   2048 kB" the digits are "2048", which gives 2097152 bytes. The limit keeps
    // the multiplication by 1024 from overflowing.
    if (!ReadIntegerDigits(rest.substr(0, rest.find(' ')), kilobytes) ||
        kilobytes > UINT64_MAX / 1024) {
        return false;
    }
    bytes = kilobytes * 1024;
    return true;
}

}  // namespace

MemoryFacts ParseMemoryFacts(std::string_view meminfo) {
    uint64_t total = 0;
    uint64_t available = 0;
    uint64_t freeMemory = 0;
    bool hasAvailable = false;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;
    while (!meminfo.empty()) {
        const size_t end = meminfo.find('\n');
        const std::string_view line = meminfo.substr(0, end);
        meminfo.remove_prefix(end == std::string_view::npos ? meminfo.size() : end + 1);
        ReadField(line, "MemTotal", total);
        ReadField(line, "MemFree", freeMemory);
        // ReadField stands on the left so that it runs for every line, and the flag stays set once
        // the field was found.
        hasAvailable = ReadField(line, "MemAvailable", available) || hasAvailable;
        ReadField(line, "SwapTotal", swapTotal);
        ReadField(line, "SwapFree", swapFree);
    }
    MemoryFacts facts;
    facts.totalPhysical = total;
    // MemAvailable also counts memory the kernel can reclaim, such as caches; without that line,
    // MemFree is used.
    facts.freePhysical = hasAvailable ? available : freeMemory;
    facts.totalPageFile = total + swapTotal;
    facts.freePageFile = facts.freePhysical + swapFree;
    return facts;
}

MemoryFacts ReadMemoryFacts() {
    std::ifstream file("/proc/meminfo");
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMemoryFacts(text.str());
}

int32_t ProcessorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int32_t>(count) : 1;
}

void OperatingSystemVersion(std::string& name, std::string& release) {
    utsname system{};
    if (uname(&system) != 0) {
        name.clear();
        release.clear();
        return;
    }
    name = system.sysname;
    release = system.release;
}

std::string CurrentUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An account without an entry gives 0 with a null result, so both are tested. The name points
    // into the buffer and is copied into the returned string.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return found->pw_name;
    }
    return {};
}

}  // namespace platform

/*
 * Builds a processor description and a clock rate from the first block of cpuinfo text. The
 * overloads without arguments read the system's own text and hand it to those that take it, which
 * parse it into fields and work on any text given. The fields are views into that text, so it must
 * outlive them.
 */
#include "platform/registry/ProcessorIdentifier.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>

#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

// Bounds the read; only the first processor's block is needed, however many processors follow.
constexpr size_t kMaxCpuinfoBytes = 64 * 1024;

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "name : value" lines of the first processor's block.
std::map<std::string_view, std::string_view> FirstProcessorFields(std::string_view cpuinfo) {
    std::map<std::string_view, std::string_view> fields;
    while (!cpuinfo.empty()) {
        const size_t end = cpuinfo.find('\n');
        const std::string_view line = cpuinfo.substr(0, end);
        cpuinfo.remove_prefix(end == std::string_view::npos ? cpuinfo.size() : end + 1);
        if (Trimmed(line).empty()) {
            // Blank lines before the first field are skipped; the first one after it ends the
            // block, so later processors are not read.
            if (!fields.empty()) {
                break;
            }
            continue;
        }
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            // The split is at the first colon, so a value may hold others. A repeated name keeps
            // its first value, as emplace does not overwrite.
            fields.emplace(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
        }
    }
    return fields;
}

// Picks the leading word of the description: x86_64 is split by vendor, i386 to i686 become "x86",
// and another machine or vendor keeps the machine name, as "aarch64" does.
std::string Architecture(std::string_view machine, std::string_view vendor) {
    if (machine == "x86_64") {
        if (vendor == "GenuineIntel") {
            return "Intel64";
        }
        if (vendor == "AuthenticAMD") {
            return "AMD64";
        }
    }
    if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") {
        return "x86";
    }
    return std::string(machine);
}

std::string CpuinfoText() {
    std::string cpuinfo(kMaxCpuinfoBytes, '\0');
    std::ifstream file("/proc/cpuinfo", std::ios::binary);
    file.read(cpuinfo.data(), static_cast<std::streamsize>(cpuinfo.size()));
    // Files in /proc report no useful size, so a full buffer is offered and then cut to what
    // arrived; a file that cannot be opened gives an empty text.
    cpuinfo.resize(static_cast<size_t>(file.gcount()));
    return cpuinfo;
}

}  // namespace

std::string ProcessorIdentifier(std::string_view cpuinfo, std::string_view machine) {
    const auto fields = FirstProcessorFields(cpuinfo);
    const auto field = [&fields](std::string_view name) -> std::string_view {
        const auto found = fields.find(name);
        return found == fields.end() ? std::string_view{} : found->second;
    };
    const std::string_view family = field("cpu family");
    const std::string_view model = field("model");
    const std::string_view stepping = field("stepping");
    if (!family.empty() && !model.empty() && !stepping.empty()) {
        return Architecture(machine, field("vendor_id")) + " Family " + std::string(family) +
               " Model " + std::string(model) + " Stepping " + std::string(stepping);
    }
    // Without all three numbers the model name stands in, and without that the bare machine name,
    // so the result is not empty unless the machine name is.
    if (!field("model name").empty()) {
        return std::string(field("model name"));
    }
    return std::string(machine);
}

std::string ProcessorIdentifier() {
    utsname system{};
    const std::string_view machine = uname(&system) == 0 ? system.machine : "unknown";
    return ProcessorIdentifier(CpuinfoText(), machine);
}

uint32_t ProcessorMegahertz(std::string_view cpuinfo) {
    const auto fields = FirstProcessorFields(cpuinfo);
    const auto found = fields.find("cpu MHz");
    if (found == fields.end()) {
        return 0;
    }
    const std::string_view text = found->second;
    double megahertz = 0;
    // Written as !(x >= 0) so that NaN is refused too; the upper bound keeps the cast below in
    // range.
    if (!ReadNumberText(text, megahertz) || !(megahertz >= 0) ||
        megahertz > static_cast<double>(UINT32_MAX)) {
        return 0;
    }
    // Rounds to the nearest: 2999.6 gives 3000, where a plain cast would give 2999.
    return static_cast<uint32_t>(std::lround(megahertz));
}

uint32_t ProcessorMegahertz() {
    return ProcessorMegahertz(CpuinfoText());
}

}  // namespace platform

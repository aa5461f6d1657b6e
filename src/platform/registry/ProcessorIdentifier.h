#pragma once

#include <string>
#include <string_view>

namespace platform {

// A description of the first processor in the form programs expect from the processor's
// "Identifier" ("AMD64 Family 23 Model 49 Stepping 0"), from /proc/cpuinfo.
std::string ProcessorIdentifier();

// The same from the text of a cpuinfo file and the machine name uname reports.
std::string ProcessorIdentifier(std::string_view cpuinfo, std::string_view machine);

}  // namespace platform

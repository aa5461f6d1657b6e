#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A description of the first processor in the form programs expect from the processor's
// "Identifier" ("AMD64 Family 23 Model 49 Stepping 0"), from /proc/cpuinfo.
std::string ProcessorIdentifier();

// The same from the text of a cpuinfo file and the machine name uname reports.
std::string ProcessorIdentifier(std::string_view cpuinfo, std::string_view machine);

// The first processor's clock in MHz, rounded, from its "cpu MHz" in /proc/cpuinfo; 0 when the
// system does not say.
uint32_t ProcessorMegahertz();

// The same from the text of a cpuinfo file.
uint32_t ProcessorMegahertz(std::string_view cpuinfo);

}  // namespace platform

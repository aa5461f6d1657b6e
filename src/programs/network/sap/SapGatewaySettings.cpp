/*
 * Turns the option texts into settings, trimming names and putting defaults where a value is empty
 * or too small. One OptionNumbers object checks all three numbers, so its refusal is read after
 * the last check.
 */
#include "programs/network/sap/SapGatewaySettings.h"

#include <algorithm>

#include "foundation/OptionNumbers.h"
#include "foundation/TextString.h"

namespace {

std::string Trimmed(const char* text) {
    TextString value(text);
    value.Trim();
    return value.GetText();
}

}  // namespace

SapGatewaySettings SapGatewaySettings::Read(const char* destination, const char* interval,
                                            const char* timeout, const char* host,
                                            const char* port) {
    SapGatewaySettings settings;
    settings.destination = Trimmed(destination);
    if (settings.destination.empty()) {
        settings.destination = kDefaultDestination;
    }
    OptionNumbers numbers;
    // A negative interval counts as 0, and 5 minutes give 300000 ms. The product is formed in 64
    // bits, as 36000 minutes would already exceed 32.
    settings.pauseMs =
        std::max<int64_t>(numbers.Whole32(TextString(interval), "-j"), 0) * kMillisecondsPerMinute;
    settings.timeoutSeconds = numbers.Whole32(TextString(timeout), "-l");
    // Just the check is wanted here; the text itself is kept below, because an empty port leaves
    // the choice to each call.
    numbers.Port(TextString(port), "-t", 1);
    settings.refusal = numbers.Refusal().GetText();
    if (settings.timeoutSeconds < 1) {
        settings.timeoutSeconds = kDefaultTimeoutSeconds;
    }
    settings.host = Trimmed(host);
    settings.port = Trimmed(port);
    return settings;
}

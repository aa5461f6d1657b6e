#include "programs/network/sap/SapGatewaySettings.h"

#include <algorithm>

#include "foundation/DecimalNumber.h"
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
    settings.pauseMs = std::max<int64_t>(DecimalNumber(interval), 0) * kMillisecondsPerMinute;
    settings.timeoutSeconds = DecimalNumber(timeout);
    if (settings.timeoutSeconds < 1) {
        settings.timeoutSeconds = kDefaultTimeoutSeconds;
    }
    settings.host = Trimmed(host);
    settings.port = Trimmed(port);
    return settings;
}

/*
 * Fills a host entry with four values from the registry sub key that the identifier names.
 */
#include "programs/network/FrelkCgi/MachineCgiRegistry.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryValue.h"

void MachineCgiRegistry::ReadEntry(const char* identifier, FrelkCgiHostEntry& entry) {
    TextString key(kIdentifierKey);
    key.Append(identifier);
    // One value object serves all four queries, so each result is copied out before the next
    // query. A missing value throws with the earlier fields already filled.
    RegistryValue value;
    RegistryAccess::QueryValue(key, "HostIpAddress", value);
    value.GetText(entry.host);
    RegistryAccess::QueryValue(key, "HostPortNumber", value);
    entry.port = value.GetNumber();
    RegistryAccess::QueryValue(key, "ExternalGroup", value);
    value.GetText(entry.group);
    RegistryAccess::QueryValue(key, "ExternalPassword", value);
    value.GetText(entry.password);
}

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryDatabase.h"
#include "platform/registry/RegistryHive.h"

namespace platform {

// Registry value types this layer itself writes; any other 32-bit type is stored as given.
enum RegistryValueType : uint32_t {
    kRegistryString = 1,
    kRegistryExpandString = 2,
    kRegistryDword = 4,
};

// The stored bytes of a DWORD value: four, least significant first.
std::string RegistryDwordData(uint32_t value);

// A value's type and its bytes exactly as stored.
struct RegistryValueData {
    uint32_t type = 0;
    std::string data;
};

// An open key of the registry store. A sub key path names keys below the top key, separated
// by backslashes (one trailing backslash is allowed; the empty path is the top key itself).
// Key and value names compare without regard to ASCII case and keep the case they were
// created with. Every operation is one transaction; failures throw SystemError with the
// Windows code: 2 missing key or value, 5 writing a read-only key or deleting a key that still
// has sub keys, 87 a malformed path or an oversized name or value, 1018 a key deleted since it
// was opened.
class RegistryKey {
public:
    static constexpr size_t kMaxKeyNameBytes = 255;
    static constexpr size_t kMaxValueNameBytes = 16383;
    static constexpr size_t kMaxClassBytes = 16383;
    static constexpr size_t kMaxValueBytes = 16 * 1024 * 1024;
    static constexpr size_t kMaxDepth = 512;

    static RegistryKey Open(RegistryHive hive, std::string_view subKey, bool readOnly);
    static RegistryKey Open(RegistryDatabase& database, std::string_view subKey, bool readOnly);

    // Opens the key with full access, creating it and any missing keys above it. The class is
    // given to a key created here; created tells whether the key itself was new.
    static RegistryKey Create(RegistryHive hive, std::string_view subKey,
                              std::string_view className, bool& created);
    static RegistryKey Create(RegistryDatabase& database, std::string_view subKey,
                              std::string_view className, bool& created);

    // Deletes a key without sub keys, with its values. The top key cannot be deleted.
    static void Delete(RegistryHive hive, std::string_view subKey);

    std::string Class() const;
    // Sub key names, sorted without regard to case.
    std::vector<std::string> SubKeyNames() const;
    // Value names in the order the values were created.
    std::vector<std::string> ValueNames() const;
    RegistryValueData QueryValue(std::string_view name) const;
    // Creates the value, or replaces type and data of the existing one (which keeps its place).
    void SetValue(std::string_view name, uint32_t type, std::string_view data);
    void DeleteValue(std::string_view name);

private:
    RegistryKey(RegistryDatabase& database, int64_t id, bool readOnly)
        : database(&database), id(id), readOnly(readOnly) {}

    void RequireExisting() const;
    void RequireWritable() const;
    // The names a query of one column gives for this key (bound as ?1).
    std::vector<std::string> ListNames(const char* query) const;

    RegistryDatabase* database;  // owned by the process-wide store
    int64_t id;
    bool readOnly;
};

}  // namespace platform

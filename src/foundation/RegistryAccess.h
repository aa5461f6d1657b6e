#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "foundation/RegistryAccessException.h"
#include "foundation/RegistryKeyHandle.h"
#include "foundation/RegistryValue.h"
#include "foundation/TextString.h"
#include "platform/registry/RegistryHive.h"

// Access to the registry by full key paths: a top key name ("HKEY_LOCAL_MACHINE", ...,
// compared exactly), a backslash, and the path of the sub key. Every failure throws a
// RegistryAccessException; any thread may call.
class RegistryAccess {
public:
    // Cuts the top key's name off the path (the sub key is the rest, empty without a
    // backslash). Throws "Illegal registry top key name: " and the name for an unknown name.
    static platform::RegistryHive SplitKeyPath(const char* path, TextString& subKey);

    static RegistryKeyHandle OpenKey(const char* path, bool readOnly);
    // Creates the key (or opens an existing one); true when it was created. The class (null
    // for none) is given to a created key.
    static bool CreateKey(const char* path, const char* className);
    // False with out empty when the key cannot be opened.
    static bool GetKeyClass(const char* path, TextString& out);
    // Empty the list, then append one TextItem per sub key (sorted without regard to case) or
    // per value (in creation order).
    static void EnumKeys(const char* path, LinkedList& out);
    static void EnumValues(const char* path, LinkedList& out);
    static void QueryValue(const char* path, const char* valueName, RegistryValue& out);
    // Writes the value, creating the key with the class when it is missing. mayExist false:
    // the key must not exist yet; mustExist true: it must exist.
    static void SetValue(const char* path, const char* valueName, const RegistryValue& value,
                         const char* className, bool mayExist, bool mustExist);
    // Recursive: the sub keys first, depth first. A top key itself is never deleted.
    static void DeleteKey(const char* path, bool recursive);
    static void DeleteValue(const char* path, const char* valueName);
    // Replaces each %NAME% set in the environment by its value; on failure the text keeps its
    // content.
    static void ExpandEnvironmentText(TextString& text);

    // Throws "Registry access error: " and the system's message for the code.
    [[noreturn]] static void ThrowRegistryError(int32_t code);
};

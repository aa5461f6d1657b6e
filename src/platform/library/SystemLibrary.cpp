/*
 * Loads a shared library with dlopen and looks up its symbols with dlsym, keeping the text of the
 * first failure.
 */
#include "platform/library/SystemLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform {

SystemLibrary::SystemLibrary(const char* fileName) {
    // RTLD_NODELETE: the code stays mapped whatever else opens and closes the library.
    handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        Fail(dlerror());
        return;
    }
    usable = true;
}

void* SystemLibrary::Find(const char* name) {
    if (handle == nullptr) {
        return nullptr;
    }
    void* entry = dlsym(handle, name);
    // Fail clears usable, so a second missing name does not replace the first one's message.
    if (entry == nullptr && usable) {
        Fail(dlerror());
    }
    return entry;
}

void SystemLibrary::Fail(const char* reason) {
    usable = false;
    std::snprintf(errorText, sizeof errorText, "%s", reason != nullptr ? reason : "unknown error");
}

}  // namespace platform

#pragma once

#include <stdlib.h>

#include <string>

#include "support/TempDirectory.h"

// Points FRELK_REGISTRY at a fresh directory for the life of the object and removes it after.
class TemporaryRegistry {
public:
    TemporaryRegistry() { setenv("FRELK_REGISTRY", directory.Root().c_str(), 1); }
    ~TemporaryRegistry() { unsetenv("FRELK_REGISTRY"); }
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    const std::string& Directory() const { return directory.Root(); }

private:
    TempDirectory directory;
};

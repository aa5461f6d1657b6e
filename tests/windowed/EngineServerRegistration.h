#pragma once

#include <string>

#include "foundation/FrelkDllIdentifiers.h"
#include "platform/dispatch/ClassRegistry.h"

// Registers `serverPath` as the server of the engine's class (in the registry FRELK_REGISTRY
// names): the fake engine of the windowed tests, or a library that does not exist.
inline platform::HRESULT RegisterEngineServer(const std::string& serverPath) {
    const platform::ComponentClass engineClass{
        CLSID_Frelk, "Frelk Class", "FrelkDll.Frelk.1", "FrelkDll.Frelk", "Apartment", {}, {}};
    return platform::ClassRegistry::RegisterClass(engineClass, serverPath);
}

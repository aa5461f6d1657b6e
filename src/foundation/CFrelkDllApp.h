#pragma once

#include <span>
#include <string>

#include "platform/dispatch/ComponentClass.h"
#include "platform/dispatch/ComponentModule.h"

// The application object of the engine module. The module's library holds one static
// instance with its module object and object map, calls InitInstance when it is loaded and
// ExitInstance when it is unloaded, and hands its entry points to the module object
// (FRELK_COMPONENT_ENTRY_POINTS):
//
//   platform::ComponentModule module;
//   const platform::ComponentClass objectMap[] = {FrelkControl::ObjectMapEntry(&Create)};
//   CFrelkDllApp theApp(module, objectMap);
class CFrelkDllApp {
public:
    // Both must outlive the application object.
    CFrelkDllApp(platform::ComponentModule& module,
                 std::span<const platform::ComponentClass> objectMap)
        : module(module), objectMap(objectMap) {}

    // Starts the module with the object map and the type library, names the application
    // "Frelk" and puts its profile under the company key "Kelvaro". Returns true.
    bool InitInstance();
    // Ends the module; returns 0.
    int ExitInstance();

    const std::string& GetApplicationName() const { return applicationName; }
    const std::string& GetRegistryKey() const { return registryKey; }

    // Where the application's profile settings live:
    // "HKEY_CURRENT_USER\Software\<registry key>\<application name>"; empty before start.
    std::string GetProfileKeyPath() const;

private:
    platform::ComponentModule& module;
    std::span<const platform::ComponentClass> objectMap;
    std::string applicationName = "FrelkDll";
    std::string registryKey;
};

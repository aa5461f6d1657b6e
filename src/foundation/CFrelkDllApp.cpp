/*
 * Starts and ends the component module and derives the profile path, which stays empty until
 * InitInstance has set registryKey; ExitInstance leaves the names in place.
 */
#include "foundation/CFrelkDllApp.h"

#include "foundation/FrelkControl.h"

bool CFrelkDllApp::InitInstance() {
    module.Init(objectMap, &FrelkControl::TypeLibrary());
    applicationName = "Frelk";
    registryKey = "Kelvaro";
    return true;
}

int CFrelkDllApp::ExitInstance() {
    module.Term();
    return 0;
}

std::string CFrelkDllApp::GetProfileKeyPath() const {
    if (registryKey.empty()) {
        return {};
    }
    return "HKEY_CURRENT_USER\\Software\\" + registryKey + "\\" + applicationName;
}

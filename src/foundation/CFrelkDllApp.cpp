#include "foundation/CFrelkDllApp.h"

#include "foundation/FrelkControl.h"

bool CFrelkDllApp::InitInstance() {
    module_.Init(objectMap_, &FrelkControl::TypeLibrary());
    applicationName_ = "Frelk";
    registryKey_ = "Kelvaro";
    return true;
}

int CFrelkDllApp::ExitInstance() {
    module_.Term();
    return 0;
}

std::string CFrelkDllApp::GetProfileKeyPath() const {
    if (registryKey_.empty()) {
        return {};
    }
    return "HKEY_CURRENT_USER\\Software\\" + registryKey_ + "\\" + applicationName_;
}

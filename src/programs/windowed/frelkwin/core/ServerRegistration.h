#pragma once

#include <string>
#include <vector>

// FrelkWin's registration as a local server: under HKEY_CLASSES_ROOT\AppID, the key of its
// application identifier (default value "FrelkWin") and the key "FrelkWin.EXE" whose value
// "AppID" names that identifier.
enum class ServerRegistrationRequest { None, Register, Unregister };

// "RegServer" or "UnregServer" after '-' or '/', in any case, among the arguments (the program
// name excluded).
ServerRegistrationRequest FindServerRegistrationRequest(const std::vector<std::string>& arguments);

// The identifier's text in braces.
std::string FrelkWinAppIdText();

// Write or remove the entries (the key "AppID" itself stays); throw RegistryAccessException.
void RegisterServer();
void UnregisterServer();

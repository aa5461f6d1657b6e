/*
 * Works out the names an application is shown under, matches its function key and keeps what its
 * last run told of it. Names fall back step by step, from help name to display name to script file
 * name, and are expanded at each call. The information text has a mutex of its own because a run
 * writes it from another thread.
 */
#include "programs/windowed/frelkapp/ApplicationEntry.h"

#include "foundation/TextString.h"

namespace {

// The file name of a path without its directory ('/' or '\') and without its extension.
std::string FileTitle(const std::string& path) {
    // The directory is cut off first, so a dot in it does not count: "my.dir/tool" gives "tool",
    // and "jobs/daily.run.txt" gives "daily.run".
    const size_t separator = path.find_last_of("/\\");
    std::string fileName = separator == std::string::npos ? path : path.substr(separator + 1);
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// "F1" ... "F12" for the virtual-key code.
std::string FunctionKeyName(int32_t key) {
    // Code 116 gives 116 - 112 + 1, so "F5". The range is not checked here; callers pass kF1 to
    // kF12.
    std::string name = "F";
    name += std::to_string(key - ApplicationEntry::kF1 + 1);
    return name;
}

}  // namespace

std::string ApplicationEntry::GetDisplayName(const ValueExpander& expander) const {
    if (!name.IsEmpty()) {
        return name.GetText(expander);
    }
    return FileTitle(script.GetText(expander));
}

std::string ApplicationEntry::GetHelpName(const ValueExpander& expander) const {
    if (!helpName.IsEmpty()) {
        return helpName.GetText(expander);
    }
    return GetDisplayName(expander) + " help";
}

std::string ApplicationEntry::GetMenuText(const ValueExpander& expander) const {
    std::string text = GetDisplayName(expander);
    if (functionKey != kNoFunctionKey) {
        text += '\t';
        text += FunctionKeyName(functionKey);
    }
    return text;
}

bool ApplicationEntry::SetFunctionKey(std::string_view value) {
    // Compares with the names GetMenuText shows, so "f5" and "F05" match nothing and a key set
    // earlier stays.
    for (int32_t key = kF1; key <= kF12; ++key) {
        if (value == FunctionKeyName(key)) {
            functionKey = key;
            return true;
        }
    }
    return false;
}

bool ApplicationEntry::IsHtmlHelp(const std::string& helpPath) {
    const size_t dot = helpPath.rfind('.');
    const std::string extension = dot == std::string::npos ? helpPath : helpPath.substr(dot + 1);
    return TextString(extension.c_str()).IsEqual("CHM", false);
}

std::string ApplicationEntry::GetApplicationInformation() const {
    std::lock_guard lock(informationMutex);
    return applicationInformation;
}

void ApplicationEntry::SetApplicationInformation(std::string text) {
    std::lock_guard lock(informationMutex);
    applicationInformation = std::move(text);
}

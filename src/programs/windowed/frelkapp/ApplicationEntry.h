#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "programs/windowed/frelkapp/ControlValue.h"

// One application of the control file: a script with its menu name, function key, directories,
// arguments, help file and flags. The document changes an entry only while it reads the control
// file; a run holds the entry it runs (the document may have replaced it meanwhile) and sets its
// application information from the background run's thread.
class ApplicationEntry {
public:
    static constexpr int32_t kNoFunctionKey = 0;
    // The virtual-key codes of F1 and F12.
    static constexpr int32_t kF1 = 112;
    static constexpr int32_t kF12 = 123;

    explicit ApplicationEntry(std::string scriptPath) : script(std::move(scriptPath)) {}

    // The expanded name, else the script's file name without its directory and extension.
    std::string GetDisplayName(const ValueExpander& expander) const;
    // The expanded help menu name, else the display name and " help".
    std::string GetHelpName(const ValueExpander& expander) const;
    // The display name, then a tab and "F1" ... "F12" when a function key is set.
    std::string GetMenuText(const ValueExpander& expander) const;
    // Takes "F1" ... "F12" (exactly, upper case); false for any other value.
    bool SetFunctionKey(std::string_view value);
    int32_t GetFunctionKey() const { return functionKey; }

    // A help path whose extension (the text after its last '.', or the whole path without one)
    // is "CHM" in any case names compiled HTML help.
    static bool IsHtmlHelp(const std::string& helpPath);

    std::string GetApplicationInformation() const;
    void SetApplicationInformation(std::string text);

    ControlValue script;
    ControlValue name;
    ControlValue currentDirectory;
    ControlValue includeDirectory;
    ControlValue arguments;
    ControlValue helpFile;
    ControlValue helpName;
    ControlValue isDefault{"FALSE"};
    ControlValue autoRun{"FALSE"};
    ControlValue inactive{"FALSE"};
    ControlValue invisible{"FALSE"};
    int32_t commandId = 0;
    int32_t helpCommandId = 0;

private:
    int32_t functionKey = kNoFunctionKey;
    mutable std::mutex informationMutex;
    std::string applicationInformation;
};

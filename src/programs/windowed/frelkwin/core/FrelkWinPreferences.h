#pragma once

#include <cstdint>
#include <string>

#include "foundation/ProfileInteger.h"
#include "foundation/ProfileStore.h"
#include "foundation/ProfileString.h"

// The values of FrelkWin's preferences, with their defaults.
struct PreferenceValues {
    int32_t maxLogLines = 1000;
    int32_t fontSize = 90;  // tenths of a point
    bool silentMode = false;
    bool noHeaders = false;
    bool enableLogging = true;
    bool clearLog = false;
    bool noExecute = true;
    bool clearView = true;
    bool timestamp = false;
    bool startEmpty = false;
    bool noLogView = false;
    std::string logFilename;
    std::string saveLogFilename;
    std::string loadScriptFilename;
    // The desktop's opener stands in for the system's text editor.
    std::string editor = "xdg-open";
    std::string fontname = "System";
    std::string includeDirectory;
    std::string startCommand;
    std::string traceFilename;
    std::string traceFlags = "FFFFFFFF";

    bool operator==(const PreferenceValues&) const = default;
};

// FrelkWin's preferences in the section "Options" of its profile: loaded once, read from memory
// afterwards, and each written back only when it changes. An integer or a flag is kept as its
// decimal text, a flag as 0 or 1.
class FrelkWinPreferences {
public:
    // Loads every preference, with its default where the profile has none; writes nothing. The
    // profile must outlive this object.
    void LoadPreferences(ProfileStore& profile);
    const PreferenceValues& Get() const { return values; }
    // Takes every value, writing those that changed.
    void Store(const PreferenceValues& changed);

private:
    static constexpr int kIntegerCount = 11;  // the integers and the flags
    static constexpr int kTextCount = 9;

    PreferenceValues values;
    ProfileInteger integers[kIntegerCount];
    ProfileString texts[kTextCount];
};

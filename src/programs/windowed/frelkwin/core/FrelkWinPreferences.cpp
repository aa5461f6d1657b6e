/*
 * Maps each preference name to a field of PreferenceValues through tables and uses them to load
 * and store the whole set. Loading reads each profile entry with the field's default as fallback,
 * then copies the result into values. Storing goes the other way, from a changed set into the
 * entries, and then replaces values. Flags are kept as integers, so they share one array with the
 * real integers.
 */
#include "programs/windowed/frelkwin/core/FrelkWinPreferences.h"

#include <iterator>

namespace {

// The member pointer lets one loop reach a different field for each row.
struct IntegerPreference {
    const char* name;
    int32_t PreferenceValues::*value;
};

struct FlagPreference {
    const char* name;
    bool PreferenceValues::*value;
};

struct TextPreference {
    const char* name;
    std::string PreferenceValues::*value;
};

// A row's position is also its index in the integers array, so Load and Store have to walk the
// tables alike.
constexpr IntegerPreference kIntegers[] = {
    {"MaxLogLines", &PreferenceValues::maxLogLines},
    {"FontSize", &PreferenceValues::fontSize},
};

constexpr FlagPreference kFlags[] = {
    {"SilentMode", &PreferenceValues::silentMode},
    {"NoHeaders", &PreferenceValues::noHeaders},
    {"EnableLogging", &PreferenceValues::enableLogging},
    {"ClearLog", &PreferenceValues::clearLog},
    {"NoExecute", &PreferenceValues::noExecute},
    {"ClearView", &PreferenceValues::clearView},
    {"Timestamp", &PreferenceValues::timestamp},
    {"StartEmpty", &PreferenceValues::startEmpty},
    {"NoLogView", &PreferenceValues::noLogView},
};

constexpr TextPreference kTexts[] = {
    {"LogFilename", &PreferenceValues::logFilename},
    {"SaveLogFilename", &PreferenceValues::saveLogFilename},
    {"LoadScriptFilename", &PreferenceValues::loadScriptFilename},
    {"Editor", &PreferenceValues::editor},
    {"Fontname", &PreferenceValues::fontname},
    {"IncludeDirectory", &PreferenceValues::includeDirectory},
    {"StartCommand", &PreferenceValues::startCommand},
    {"TraceFilename", &PreferenceValues::traceFilename},
    {"TraceFlags", &PreferenceValues::traceFlags},
};

constexpr int kIntegerEntries = std::size(kIntegers);

}  // namespace

// The 2 integers take entries 0 and 1, the 9 flags entries 2 to 10. A new row in either table
// fails the build until this count is changed too.
static_assert(std::size(kIntegers) + std::size(kFlags) == 11);
static_assert(std::size(kTexts) == 9);

void FrelkWinPreferences::LoadPreferences(ProfileStore& profile) {
    // A default-constructed set supplies the fallbacks, so defaults are defined only in
    // PreferenceValues.
    const PreferenceValues defaults;
    for (int i = 0; i < kIntegerEntries; ++i) {
        integers[i].Load(profile, kIntegers[i].name, defaults.*kIntegers[i].value);
        values.*kIntegers[i].value = integers[i].GetValue();
    }
    for (size_t i = 0; i < std::size(kFlags); ++i) {
        // Flags follow the integers: ClearLog, row 3, is entry 5.
        ProfileInteger& flag = integers[kIntegerEntries + i];
        flag.Load(profile, kFlags[i].name, defaults.*kFlags[i].value ? 1 : 0);
        // Any number but 0 counts as set.
        values.*kFlags[i].value = flag.GetValue() != 0;
    }
    for (size_t i = 0; i < std::size(kTexts); ++i) {
        texts[i].Load(profile, kTexts[i].name, (defaults.*kTexts[i].value).c_str());
        values.*kTexts[i].value = texts[i].GetValue();
    }
}

void FrelkWinPreferences::Store(const PreferenceValues& changed) {
    for (int i = 0; i < kIntegerEntries; ++i) {
        integers[i].Set(changed.*kIntegers[i].value);
    }
    for (size_t i = 0; i < std::size(kFlags); ++i) {
        // A flag read from a hand-made entry such as "7" stays as it is while it stays set.
        ProfileInteger& flag = integers[kIntegerEntries + i];
        // Compares the truth of both sides, not the numbers: an entry of 7 is left alone for true
        // and becomes 0 for false.
        if ((flag.GetValue() != 0) != changed.*kFlags[i].value) {
            flag.Set(changed.*kFlags[i].value ? 1 : 0);
        }
    }
    for (size_t i = 0; i < std::size(kTexts); ++i) {
        texts[i].Set((changed.*kTexts[i].value).c_str());
    }
    // Replaced as a whole, so values matches the flags just set.
    values = changed;
}

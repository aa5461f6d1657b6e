/*
 * Turns preferences and a script path into the option text the engine is started with. Options are
 * appended in a fixed order, and file names go through QuoteArgument so that blanks inside them do
 * not split a word.
 */
#include "programs/windowed/frelkwin/core/EngineCommandLine.h"

#include <algorithm>

#include "programs/windowed/frelkwin/core/FrelkWinPreferences.h"

namespace {

// Plain ASCII ranges, so the result does not depend on the locale and accented letters lead to
// quoting.
bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string QuoteArgument(std::string_view text) {
    // "run1" stays bare, while "run.log" is quoted because of its dot.
    if (!text.empty() && std::all_of(text.begin(), text.end(), IsLetterOrDigit)) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        // An inner quote is written twice: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

std::string TrimScriptPath(std::string_view path) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!path.empty() && isBlank(path.front())) {
        path.remove_prefix(1);
    }
    while (!path.empty() && isBlank(path.back())) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

std::string BuildRunCommandLine(const PreferenceValues& preferences, std::string_view scriptPath) {
    std::string line = "-w";
    if (preferences.silentMode) {
        line += " -n";
    }
    if (preferences.noHeaders) {
        line += " -q";
    }
    if (preferences.clearLog) {
        line += " -c";
    }
    if (preferences.enableLogging && !preferences.logFilename.empty()) {
        line += " +" + QuoteArgument(preferences.logFilename);
    }
    if (!preferences.traceFilename.empty()) {
        // Empty flags still give "" here, so -z is always followed by a word.
        line += " #" + QuoteArgument(preferences.traceFilename) + " -z " +
                QuoteArgument(preferences.traceFlags);
    }
    if (!preferences.includeDirectory.empty()) {
        line += " -g " + QuoteArgument(preferences.includeDirectory);
    }
    line += " @" + QuoteArgument(scriptPath);
    if (!preferences.startCommand.empty()) {
        // Added unquoted, so the statements keep their own words and quotes.
        line += " " + preferences.startCommand;
    }
    return line;
}

std::string BuildProgramInfoCommandLine(std::string_view scriptPath) {
    std::string line = " -a";
    if (!scriptPath.empty()) {
        line += " @" + QuoteArgument(scriptPath);
    }
    return line;
}

#pragma once

#include <string>
#include <string_view>

struct PreferenceValues;

// The engine command lines that FrelkWin's script view builds.

// The text as one word of the command line: as it stands when it is letters and digits only,
// else in double quotes with every inner double quote doubled. An empty text is "" so that it
// still counts as a word.
std::string QuoteArgument(std::string_view text);

// The script path without the blanks and tabs around it.
std::string TrimScriptPath(std::string_view path);

// The run of a script (the path must not be empty): "-w", the options the preferences ask for,
// " @" and the quoted path, then the initial statements after one blank.
std::string BuildRunCommandLine(const PreferenceValues& preferences, std::string_view scriptPath);

// The display of a script's program information: " -a", then " @" and the quoted path when
// there is one.
std::string BuildProgramInfoCommandLine(std::string_view scriptPath);

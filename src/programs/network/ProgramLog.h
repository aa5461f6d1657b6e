#pragma once

#include <string>

#include "foundation/CommandLineOption.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/OptionNumbers.h"
#include "foundation/TextString.h"

// Gives a network program's console its log: the file of the log option (+), which the clear
// option (-c) starts anew when it is a regular file (a directory, link or device of that name
// stays, and the log's first line says why), written with time stamps and kept within the size
// of the size option (-m) when it is given; a size that is no whole number is refused in the
// program's option numbers.
inline void PrepareProgramLog(const CommandLineOption& logFileOption,
                              const CommandLineOption& clearLog, const CommandLineOption& logSize,
                              ExternalFileConsole& console, OptionNumbers& numbers) {
    TextString logFile(logFileOption.GetValue());
    logFile.Trim();
    std::string notCleared;
    if (clearLog.IsSet() && logFile.IsNotEmpty()) {
        notCleared = ExternalFile::ClearLogFile(logFile.GetText());
    }
    console.SetLogFileName(logFile.GetText());
    console.SetTimeStamps(true);
    if (logSize.IsSet()) {
        console.SetLogSizeLimit(numbers.Whole32(TextString(logSize.GetValue()), "-m"));
    }
    if (!notCleared.empty()) {
        console << "Log file not cleared: " << notCleared.c_str() << "\n";
    }
}

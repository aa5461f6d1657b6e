#pragma once

#include <string>

#include "foundation/CommandLineOption.h"
#include "foundation/DecimalNumber.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/TextString.h"

// Gives a network program's console its log: the file of the log option (+), which the clear
// option (-c) starts anew when it is a regular file (a directory, link or device of that name
// stays, and the log's first line says why), written with time stamps and kept within the size
// of the size option (-m) when it is given.
inline void PrepareProgramLog(const CommandLineOption& logFileOption,
                              const CommandLineOption& clearLog, const CommandLineOption& logSize,
                              ExternalFileConsole& console) {
    TextString logFile(logFileOption.GetValue());
    logFile.Trim();
    std::string notCleared;
    if (clearLog.IsSet() && logFile.IsNotEmpty()) {
        notCleared = ExternalFile::ClearLogFile(logFile.GetText());
    }
    console.SetLogFileName(logFile.GetText());
    console.SetTimeStamps(true);
    if (logSize.IsSet()) {
        console.SetLogSizeLimit(DecimalNumber(logSize.GetValue()));
    }
    if (!notCleared.empty()) {
        console << "Log file not cleared: " << notCleared.c_str() << "\n";
    }
}

#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "foundation/CommandLineOption.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/OptionNumbers.h"
#include "foundation/TextString.h"

// Gives a network program's console its log: the file of the log option (+), which the clear
// option (-c) starts anew when it is a regular file (a directory, link or device of that name
// stays), written with time stamps and kept within the size of the size option (-m) when it is
// given; a size that is no whole number is refused in the program's option numbers. A log name
// that is no place for a log (a FIFO) is not used. The first line says why a log is not
// written or was not cleared.
inline void PrepareProgramLog(const CommandLineOption& logFileOption,
                              const CommandLineOption& clearLog, const CommandLineOption& logSize,
                              ExternalFileConsole& console, OptionNumbers& numbers) {
    const std::string logNotice = console.UseLogFile(logFileOption.GetValue(), clearLog.IsSet());
    console.SetTimeStamps(true);
    if (logSize.IsSet()) {
        console.SetLogSizeLimit(static_cast<int32_t>(numbers.WholeGiven(
            TextString(logSize.GetValue()), "-m", std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::max())));
    }
    if (!logNotice.empty()) {
        console << logNotice.c_str() << "\n";
    }
}

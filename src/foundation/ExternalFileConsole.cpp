/*
 * Cuts a stream of output pieces into lines and sends completed lines to standard output, to an
 * overridable hook and to a log file. Pieces collect in pendingLine until a line feed, a flush or
 * destruction completes them; EmitPendingLine then hands the line to the console, after that to
 * the log, and empties the buffer. Reading takes an unfinished line out of that buffer and shows
 * it as the prompt. The mutex is recursive because the public methods call one another while
 * holding it. The log is opened and closed anew for a line, and a file error there does not reach
 * the caller.
 */
#include "foundation/ExternalFileConsole.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/DebugTracer.h"
#include "foundation/ExternalFile.h"
#include "foundation/TimeStamp.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/process/StandardInput.h"
#include "platform/process/TerminalEchoOff.h"

ExternalFileConsole::~ExternalFileConsole() {
    Flush();
}

void ExternalFileConsole::SetLogFileName(const char* name) {
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    logFileName.Assign(name);
}

std::string ExternalFileConsole::UseLogFile(const char* name, bool clear) {
    TextString logFile(name);
    logFile.Trim();
    std::string notice;
    if (logFile.IsNotEmpty()) {
        if (const std::string refusal =
                platform::OwnOutputRefusal(ExternalFile::SystemPath(logFile).c_str());
            !refusal.empty()) {
            // A refused name also drops the log used before, so later lines do not go on into the
            // old file.
            SetLogFileName("");
            return "Log file not written: " + refusal;
        }
        if (clear) {
            if (const std::string notCleared = ExternalFile::ClearLogFile(logFile);
                !notCleared.empty()) {
                // Failing to clear is no refusal: the name is still set below, and the caller just
                // gets the notice.
                notice = "Log file not cleared: " + notCleared;
            }
        }
    }
    SetLogFileName(logFile);
    return notice;
}

void ExternalFileConsole::OutputLine(const char*) {}

void ExternalFileConsole::Write(const char* text) {
    if (text == nullptr) {
        return;
    }
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    while (*text != 0) {
        const char* lineFeed = std::strchr(text, '\n');
        if (lineFeed == nullptr) {
            pendingLine.Append(text);
            // Writing "ab\ncd" emits "ab" and leaves "cd" pending until a later line feed or
            // flush. An empty text does not get this far and leaves no line pending.
            linePending = true;
            return;
        }
        pendingLine.AppendBytes(text, static_cast<int>(lineFeed - text));
        EmitPendingLine();
        text = lineFeed + 1;
    }
}

ExternalFileConsole& ExternalFileConsole::operator<<(const char* text) {
    Write(text);
    return *this;
}

ExternalFileConsole& ExternalFileConsole::operator<<(long value) {
    // Holds the longest 64-bit value: a sign, 19 digits and the terminating zero take 21 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    Write(text);
    return *this;
}

ExternalFileConsole& ExternalFileConsole::operator<<(char c) {
    const char text[2] = {c, 0};
    Write(text);
    return *this;
}

void ExternalFileConsole::Flush() {
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    if (linePending) {
        EmitPendingLine();
    }
    if (echo) {
        std::fflush(stdout);
    }
}

void ExternalFileConsole::EmitPendingLine() {
    WriteLineToConsole();
    if (logFileName.IsNotEmpty()) {
        AppendToLog();
    }
    pendingLine.Clear();
    linePending = false;
}

// The result refers either to pendingLine or to scratch, so it is valid only while both stay
// unchanged. Console and log stamp the line separately, and their times can differ.
const TextString& ExternalFileConsole::StampedLine(TextString& scratch) const {
    if (!timeStamps) {
        return pendingLine;
    }
    scratch.Assign(TimeStamp().Format('-', ':', true));
    scratch.AppendChar(' ');
    scratch.Append(pendingLine);
    return scratch;
}

void ExternalFileConsole::WriteLineToConsole() {
    FRELK_TRACE(DebugTracer::kConsoleOutput, "ExternalFileConsole::WriteLineToConsole",
                " -----OUTPUT-----> %s", pendingLine.GetText());
    TextString scratch;
    const TextString& line = StampedLine(scratch);
    if (echo) {
        std::fwrite(line.GetText(), 1, static_cast<size_t>(line.GetLength()), stdout);
        std::fputc('\n', stdout);
    }
    OutputLine(line);
}

void ExternalFileConsole::AppendToLog() {
    try {
        ExternalFile log(logFileName);
        log.OpenOwnOutput(true);
        TextString scratch;
        log.WriteLine(StampedLine(scratch));
        log.CloseText();
        const time_t now = std::time(nullptr);
        if (logSizeLimit > 0 && now - lastTrim > kTrimInterval) {
            // Set before the cut, so a trim that throws is not tried again with the next line but
            // after kTrimInterval. As lastTrim starts at 0, the first logged line already sets off
            // a trim.
            lastTrim = now;
            log.Truncate(logSizeLimit, true, true);
        }
    } catch (const ExternalFileException&) {
        // A log that cannot be written (or that has become a FIFO since) loses the line; output
        // goes on.
    }
}

void ExternalFileConsole::ReadLine(TextString& out) {
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!linePending) {
        ReadInputLine("", out, false, nullptr);
        return;
    }
    // The buffer is emptied before the read, so the prompt does not come out again later as an
    // output line.
    const TextString prompt(std::move(pendingLine));
    pendingLine.Clear();
    linePending = false;
    ReadInputLine(prompt, out, false, nullptr);
}

void ExternalFileConsole::ReadInputLine(const char* prompt, TextString& out, bool hidden,
                                        platform::WaitObject* stop) {
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    // Off before the prompt shows, so that nothing typed after it is echoed.
    const platform::TerminalEchoOff quiet(hidden ? STDIN_FILENO : -1);
    if (echo && prompt != nullptr && *prompt != 0) {
        std::fputs(prompt, stdout);
        std::fflush(stdout);
    }
    // The whole line, however long: a long input is never split into two.
    std::string line;
    if (platform::ReadStandardInputLine(line, TextString::kMaxLength, stop) ==
        platform::InputLine::Read) {
        out.AssignBytes(line.data(), static_cast<int>(line.size()));
    } else {
        out.Clear();
    }
    // The Enter that ended the hidden typing was not echoed either.
    if (quiet.IsActive() && echo) {
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include "foundation/TextString.h"

namespace platform {
class WaitObject;
}

// The console and log writer that every output line of a run passes through. Output is
// gathered into lines; each complete line is echoed to standard output, handed to OutputLine
// and appended to the log file, which is trimmed to its size limit once a day. Input lines are
// read from standard input, with an unfinished output line as the prompt.
//
// Shared between threads: writing, flushing and reading hold one lock for their whole
// duration, so lines from several threads never interleave within a line.
class ExternalFileConsole {
public:
    static constexpr int kDefaultLogSizeLimit = 307200;
    static constexpr time_t kTrimInterval = 86400;

    ExternalFileConsole() = default;
    ExternalFileConsole(const ExternalFileConsole&) = delete;
    ExternalFileConsole& operator=(const ExternalFileConsole&) = delete;
    // Flushes what is left. A subclass that overrides OutputLine flushes in its own destructor,
    // as its override is gone by the time this one runs.
    virtual ~ExternalFileConsole();

    // Appends output; every line feed completes a line. Never throws: a log that cannot be
    // written loses the line.
    void Write(const char* text);
    ExternalFileConsole& operator<<(const char* text);
    ExternalFileConsole& operator<<(long value);
    ExternalFileConsole& operator<<(char c);
    // Completes an unfinished line and flushes standard output.
    void Flush();

    // Reads one input line; an unfinished output line is its prompt (and is neither logged nor
    // passed to OutputLine).
    void ReadLine(TextString& out);
    // Shows the prompt (with echo) and reads a whole line from standard input; with hidden
    // the typing is not echoed when standard input is a terminal. The read ends with an empty
    // answer when `stop` (null: none) is signalled before the line has come.
    void ReadLine(const char* prompt, TextString& answer, bool hidden, platform::WaitObject* stop) {
        ReadInputLine(prompt, answer, hidden, stop);
    }
    virtual void ReadInputLine(const char* prompt, TextString& out, bool hidden,
                               platform::WaitObject* stop);

    // Empty: no log file.
    void SetLogFileName(const char* name);
    // Takes the file of a program's log option (blanks around the name are dropped; empty: no
    // log). A name that is no place for a log (a FIFO, a socket, a directory) is refused: the
    // console keeps no log. With clear, a regular file of that name starts anew; anything else
    // of that name stays. The empty text, or the line that says why the log is not written or
    // was not cleared ("Log file not written: /tmp/x is a FIFO", "Log file not cleared: /tmp/x
    // is a symbolic link"), for the caller to write once the console is set up.
    std::string UseLogFile(const char* name, bool clear);
    const char* GetLogFileName() const { return logFileName.GetText(); }
    void SetEcho(bool on) { echo = on; }
    bool GetEcho() const { return echo; }
    // Each line gets "YYYY-MM-DD hh:mm:ss " in front.
    void SetTimeStamps(bool on) { timeStamps = on; }
    // Bytes the log keeps when it is trimmed; 0 or below: never trimmed.
    void SetLogSizeLimit(int bytes) { logSizeLimit = bytes; }
    // The type of the next line (0 plain, 1 note, 2 success, 3 error), for subclasses that
    // pass lines on with it.
    void SetMessageType(int type) { messageType = type; }
    int GetMessageType() const { return messageType; }

protected:
    // Receives every complete line after it was echoed.
    virtual void OutputLine(const char* line);
    // Emit the pending line; the caller holds the lock.
    void WriteLineToConsole();
    void AppendToLog();

private:
    void EmitPendingLine();
    // The pending line, with the current time in front when time stamps are on.
    const TextString& StampedLine(TextString& scratch) const;

    TextString logFileName;
    TextString pendingLine;
    bool echo = true;
    bool linePending = false;
    bool timeStamps = false;
    int logSizeLimit = kDefaultLogSizeLimit;
    time_t lastTrim = 0;
    int messageType = 0;
    std::recursive_mutex mutex;
};

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/CommandLineOptions.h"
#include "foundation/TextString.h"

class Frelk;
class Language;
class OutputTarget;

// The definitions of the engine option table, for reading the options after parsing.
struct EngineOptions {
    CommandLineOption* help;
    CommandLineOption* windows;
    CommandLineOption* pause;
    CommandLineOption* debug;
    CommandLineOption* traceFlags;
    CommandLineOption* traceFile;
    CommandLineOption* quiet;
    CommandLineOption* noLog;
    CommandLineOption* clearLog;
    CommandLineOption* logSize;
    CommandLineOption* background;
    CommandLineOption* about;
    CommandLineOption* syntaxCheck;
    CommandLineOption* currentDirectory;
    CommandLineOption* includeDirectory;
    CommandLineOption* userParameter;
    CommandLineOption* namedParameters;
    CommandLineOption* programFile;
    CommandLineOption* logFile;
    CommandLineOption* statements;
};

// What the banner shows about the program that runs: the engine's own data, or the program
// information of a script file that carries a header.
struct ProgramInformation {
    TextString programName;
    TextString version;
    TextString release;
    TextString productName;
    TextString copyright;
    TextString email;
    TextString author;
    TextString authorEmail;
    TextString compiled;
};

// The application record of one Execute call of the engine object: the parsed engine command
// line, the settings of the run, its output stream and its Language object. It lives exactly
// as long as that call, and is the engine object's current run while it lives.
class EngineApp {
public:
    // Registers the record as the object's current run once it is complete.
    explicit EngineApp(Frelk& comObject);
    EngineApp(const EngineApp&) = delete;
    EngineApp& operator=(const EngineApp&) = delete;
    // Clears the object's current run (waiting for a cancel in progress), then writes the trace
    // buffer to the trace file when one was named.
    ~EngineApp();

    // Parses "Frelk " followed by the command line with the engine option table.
    void ParseCommandLine(const char* commandLine);
    const EngineOptions& Options() const { return options; }
    const CommandLineOptions& OptionTable() const { return optionTable; }
    bool OptionsParsed() const { return optionsParsed; }
    bool UsageRequested() const { return usageRequested; }
    // The bytes of -m, once the options are parsed; 0 without it.
    int32_t LogSizeLimit() const { return logSizeLimit; }

    Frelk& GetComObject() const { return comObject; }
    Language& GetLanguage() const { return *language; }
    OutputTarget& GetOutput() const { return *output; }

    TextString& GetErrorText() { return errorText; }
    // Why the directory of option -f could not be entered; empty when it was (or none was named).
    TextString& GetDirectoryError() { return directoryError; }
    ProgramInformation& GetProgramInformation() { return programInformation; }
    bool HasProgramHeader() const { return programHasHeader; }
    void SetProgramHasHeader(bool hasHeader) { programHasHeader = hasHeader; }

    const TextString& GetTraceFileName() const { return traceFileName; }
    void SetTrace(const char* fileName, uint32_t mask);
    uint32_t GetTraceMask() const { return traceMask; }
    // Writes the trace records not written before to the trace file, when one was named,
    // appending them or replacing the file. A trace file that is not replaced (a link) or not
    // written (a FIFO) is told of in the run's output, once.
    void DumpTrace(bool append = true) const;

    const TextString& GetIncludeDirectory() const { return includeDirectory; }
    void SetIncludeDirectory(const char* directory) { includeDirectory = directory; }

    bool IsDebugListing() const { return debugListing; }
    void SetDebugListing(bool on) { debugListing = on; }
    bool IsWindowsMode() const { return windowsMode; }
    void SetWindowsMode(bool on) { windowsMode = on; }
    bool IsBackground() const { return background; }
    void SetBackground(bool on) { background = on; }
    bool RunSucceeded() const { return runSucceeded; }
    void SetRunSucceeded(bool succeeded) { runSucceeded = succeeded; }

private:
    EngineOptions DefineOptions();
    // False, with the error text set, when the value of -m is no number of bytes the log can
    // keep.
    bool CheckLogSize();

    Frelk& comObject;
    CommandLineOptions optionTable;
    EngineOptions options;
    TextString traceFileName;
    uint32_t traceMask = 0xFFFFFFFF;
    // The run's thread and an interrupt's dump the trace.
    mutable std::atomic<bool> traceNoticeWritten{false};
    TextString errorText;
    TextString directoryError;
    bool runSucceeded = false;
    bool debugListing = false;
    bool windowsMode = false;
    bool background = false;
    bool optionsParsed = false;
    bool usageRequested = false;
    int32_t logSizeLimit = 0;
    bool programHasHeader = false;
    ProgramInformation programInformation;
    TextString includeDirectory;
    // The output stream is made before and destroyed after the Language object, whose
    // environment writes to it.
    std::unique_ptr<OutputTarget> output;
    std::unique_ptr<Language> language;
};

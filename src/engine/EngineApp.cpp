/*
 * Sets up one engine run, holds its settings while it lasts and takes it down again. The
 * constructor fills the option table first, since the stored option pointers come from it, then
 * makes the output and the language and registers the run with the engine object. ParseCommandLine
 * reads the command line through that table and leaves its outcome in the parsed flag and the
 * error text. The destructor ends the families, unregisters the run and dumps the trace, in that
 * order, while the members are still there to be used.
 */
#include "engine/EngineApp.h"

#include <limits>
#include <string>

#include "engine/Frelk.h"
#include "engine/Language.h"
#include "engine/OutputTarget.h"
#include "engine/ProductTexts.h"
#include "foundation/DebugTracer.h"
#include "foundation/OptionNumbers.h"
#include "platform/tasking/ThreadStop.h"

EngineApp::EngineApp(Frelk& comObject)
    : comObject(comObject),
      optionTable(true, ProductTexts::kProgramName),
      options(DefineOptions()),
      programInformation{
          ProductTexts::kProgramName, ProductTexts::kMajorVersion, ProductTexts::kRelease,
          ProductTexts::kProductName, ProductTexts::kCopyright,    ProductTexts::kEmail,
          ProductTexts::kAuthor,      ProductTexts::kAuthorEmail,  ProductTexts::Compiled()},
      output(std::make_unique<OutputTarget>(*this)),
      language(std::make_unique<Language>(*this)) {
    comObject.SetCurrentRun(this);
}

// The families end while the run is still the current one, so that a cancel that comes while
// one of them waits (a server whose clients take what they are owed, a file written back into a
// FIFO) reaches it.
EngineApp::~EngineApp() {
    {
        // The inner block takes the stop scope away before the run is unregistered, and before the
        // language, through which the signal is reached, is destroyed.
        const platform::ThreadStopScope runStop(&language->GetEnvironment()->StopSignal());
        language->EndFamilies();
    }
    comObject.SetCurrentRun(nullptr);
    // Done in the body, while the output still exists, because a notice from the dump is written
    // to it.
    DumpTrace();
}

// Runs inside the initializer list, right after the option table is built and before the members
// declared below options exist, so it may use the table but not, say, the error text or the trace
// file name.
EngineOptions EngineApp::DefineOptions() {
    CommandLineOptions& table = optionTable;
    EngineOptions defined{};
    defined.help = table.AddFlag("h", "Help, print a description of the options and arguments");
    defined.windows =
        table.AddFlag("w", "Windows mode, show all user interactions as dialog boxes");
    defined.pause =
        table.AddFlag("p", "Pause, wait for RETURN key to be pressed before closing program");
    defined.debug = table.AddFlag("d", "Debug mode, list internal program, but do not execute");
    defined.traceFlags =
        table.AddValueOption("z", "traceflags", "Hex mask of active traces. Default is FFFFFFFF");
    defined.traceFile = table.AddPrefixOption(
        '#', "tracefile", "Name of internal trace file. Used for debugging Frelk");
    defined.quiet =
        table.AddFlag("q", "Quiet mode, does not display start and stop messages in log");
    defined.noLog =
        table.AddFlag("n",
                      "No-log mode, log lines are not passed on to a host program (Frelk still "
                      "writes them to the console, and the log file still gets them)");
    defined.clearLog = table.AddFlag("c", "Clear log output file at start of each run");
    defined.logSize = table.AddValueOption("m", "logsize", "Max size of output log file in bytes");
    defined.background =
        table.AddFlag("b", "Background mode (flag used internally to start as an NT service)");
    defined.about =
        table.AddFlag("a", "Display program information and stop without executing script");
    defined.syntaxCheck = table.AddFlag("x", "Syntax checking of the script, but no execution");
    defined.currentDirectory =
        table.AddValueOption("f", "currentdir", "Use this directory name as current directory");
    defined.includeDirectory =
        table.AddValueOption("g", "includedir", "Top level directory for #include statements");
    defined.userParameter = table.AddValueOption(
        "u", "userparm", "Optional parameter that sets USERPARM function value");
    defined.namedParameters = table.AddKeyValueOption(
        "v", "p", "value", "Set named parameter returned by USERPARM(\"p\") function");
    defined.programFile =
        table.AddPrefixOption('@', "filename", "Name of file containing program to execute");
    defined.logFile =
        table.AddPrefixOption('+', "logfile", "Name of file where output log lines are saved");
    defined.statements =
        table.AddArguments("progstmts", "Program statements to execute before reading the file");
    return defined;
}

void EngineApp::ParseCommandLine(const char* commandLine) {
    TextString line(ProductTexts::kProgramName);
    line.AppendChar(' ');
    line.Append(commandLine);
    optionsParsed = optionTable.Parse(line, errorText, usageRequested);
    // The size check runs only after a successful parse, so it cannot overwrite the error text of
    // a failed one.
    if (optionsParsed) {
        optionsParsed = CheckLogSize();
    }
}

// The log size is a count of bytes; a value that is no such number is refused rather than read
// as 0, which would keep the log file from ever being cut, and so is one beyond what the trim
// can hold in memory (2147483647 bytes) rather than cut to it.
bool EngineApp::CheckLogSize() {
    if (!options.logSize->IsSet()) {
        return true;
    }
    OptionNumbers numbers;
    // The bounds lie within the target type, so the cast loses nothing of an accepted number. A
    // value of 5000000000 is above the upper one: it is refused, and the error text ends in that
    // value as it was given.
    logSizeLimit = static_cast<int32_t>(numbers.WholeGiven(
        TextString(options.logSize->GetValue()), "-m", 0, std::numeric_limits<int32_t>::max()));
    if (!numbers.IsRefused()) {
        return true;
    }
    errorText = "Illegal number in -m option: ";
    errorText.Append(options.logSize->GetValue());
    return false;
}

void EngineApp::SetTrace(const char* fileName, uint32_t mask) {
    traceFileName = fileName;
    traceMask = mask;
}

void EngineApp::DumpTrace(bool append) const {
    if (traceFileName.IsNotEmpty()) {
        // The exchange is reached only when there is a notice, and it lets a single caller
        // through: of two threads that both have one, the thread that finds false writes it.
        if (const std::string notice = DebugTracer::Process().Dump(traceFileName, append);
            !notice.empty() && !traceNoticeWritten.exchange(true)) {
            *output << notice.c_str() << "\n";
        }
    }
}

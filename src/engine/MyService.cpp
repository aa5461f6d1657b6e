/*
 * Carries one engine run from the parsed options to its return code. Main starts the trace, reads
 * the header of a packaged script so that the banner can show its data, and then writes the usage
 * text or lets LoadAndRun define the grammar, load the script and run it. LoadAndRun writes its
 * own failure messages and gives Main only success or failure. A console interrupt can come in
 * between the installing and the removing of its handler; it stops the script and leaves its mark
 * in interruptHandled, which Main reads after the run.
 */
#include "engine/MyService.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/EngineApp.h"
#include "engine/Frelk.h"
#include "engine/IncludeException.h"
#include "engine/Language.h"
#include "engine/OutputTarget.h"
#include "engine/ScriptFileReader.h"
#include "foundation/DebugTracer.h"
#include "foundation/TimeStamp.h"
#include "platform/process/ConsoleControl.h"
#include "platform/tasking/ThreadStop.h"

namespace {

constexpr const char* kTraceClass = "MyService";
constexpr int32_t kTraceBufferKb = 10000;
constexpr auto kMessagePause = std::chrono::milliseconds(300);
constexpr const char* kRule =
    "---------------------------------------------------------------------\n";

// A stop by interrupt and an interrupt that comes too late to stop anything both use this text, so
// the log reads alike in either case.
constexpr const char* kConsoleInterruptText = "*CONSOLE INTERRUPT*";
constexpr int32_t kConsoleInterruptResult = 4;
// The process exit code when a console interrupt cannot end the run in time.
constexpr int kInterruptExitCode = 4;

void Pause() {
    std::this_thread::sleep_for(kMessagePause);
}

}  // namespace

MyService::MyService(EngineApp& application)
    : NtServiceFrame("Frelk"), application(application), output(application.GetOutput()) {}

// Errors are kept in failed instead of ending the method, so that the trace, the banner and the
// closing steps still take place. Illegal options without about or quiet, for example, give the
// error, the usage text, the banner, no script run, a pause and return code 1.
int32_t MyService::Main() {
    const EngineOptions& options = application.Options();
    bool failed = false;
    if (!application.OptionsParsed()) {
        output << "Error: illegal options specified: " << application.GetErrorText().GetText()
               << "\n";
        WriteUsage();
        failed = true;
    } else if (application.GetDirectoryError().IsNotEmpty()) {
        output << "Error: the current directory cannot be set: "
               << application.GetDirectoryError().GetText() << "\n";
        failed = true;
    }
    StartTrace();
    application.SetBackground(options.background->IsSet());
    // Declared outside the test so that the registration lasts through the run. In the background
    // it stays empty, and Remove is called on it all the same.
    platform::ConsoleControl::Registration interruptHandler;
    if (!application.IsBackground()) {
        interruptHandler =
            platform::ConsoleControl::Install([this](int) { return OnConsoleInterrupt(); });
    }
    ReadProgramInformation();
    const bool quiet = options.quiet->IsSet();
    if (!quiet) {
        WriteBanner();
        output.Flush();
    }
    // Decided before the run, while failed can only stand for an option or directory error. A
    // script that fails later therefore still gets its end message.
    const bool endMessage = !options.about->IsSet() && !failed && !quiet;
    if (options.about->IsSet()) {
        Pause();
    } else if (!failed) {
        if (options.help->IsSet() || application.UsageRequested()) {
            WriteUsage();
            Pause();
        } else {
            if (!quiet) {
                WriteStartMessage();
            }
            failed = !LoadAndRun();
        }
    }
    // The handler serves the run only: an interrupt that comes later, in the end message or the
    // pause, goes to the host's handler.
    interruptHandler.Remove();
    // When failed is already set, a line that tells the reason has been written, and a second one
    // is not wanted.
    if (interruptHandled && !failed) {
        // The interrupt met the run as it ended, too late to stop it: it still fails the run.
        output << "PROGRAM INTERRUPTED: " << kConsoleInterruptText << "\n";
        failed = true;
    }
    if (endMessage) {
        WriteEndMessage();
    }
    // The about option has had its pause above, so it skips the prompt and the pause for a
    // failure.
    if (!options.about->IsSet()) {
        if (options.pause->IsSet() && !application.IsBackground()) {
            WaitForReturnKey(quiet);
        }
        if (failed) {
            Pause();
        }
    }
    output.Flush();
    const int32_t result = failed ? 1 : 0;
    FRELK_TRACE(DebugTracer::kEngineRun, kTraceClass, "Main() - return %ld",
                static_cast<long>(result));
    return result;
}

// The prompt is the pending text of the read, not a line of the log.
void MyService::WaitForReturnKey(bool quiet) {
    // Quiet drops the prompt but not the wait: with the pause option the run still stops here
    // until a line is read. The answer itself is not used.
    if (!quiet) {
        output << "Press RETURN to continue ...";
    }
    TextString answer;
    output.ReadLine(answer);
}

// With no flags given, the mask has all 32 bits set; otherwise the option's text is read as
// hexadecimal, so "1F" gives 31. A mask of 0 keeps the tracer off even when a trace file is named.
void MyService::StartTrace() {
    const EngineOptions& options = application.Options();
    uint32_t mask = 0xFFFFFFFF;
    if (options.traceFlags->IsSet()) {
        mask = static_cast<uint32_t>(TextString(options.traceFlags->GetValue()).ParseHex());
    }
    // Has to come before the test below, which asks the application for the trace file name.
    application.SetTrace(options.traceFile->GetValue(), mask);
    if (application.GetTraceFileName().IsNotEmpty() && mask != 0) {
        DebugTracer::Process().Activate(kTraceBufferKb, mask);
        FRELK_TRACE(0xFFFFFFFF, kTraceClass, "Main() start");
    }
}

// A script file with a header describes a packaged application: its program information
// replaces the engine's own in the banner and is offered to the host.
void MyService::ReadProgramInformation() {
    const char* fileName = application.Options().programFile->GetValue();
    // The first character is read at once, so GetValue has to give a string here, an empty one
    // when no file is named.
    if (*fileName == '\0') {
        return;
    }
    ScriptFileReader reader(fileName);
    reader.SetKey(ScriptFileReader::kEngineScriptKey);
    if (!reader.HasHeader()) {
        // Without a header nothing has been changed yet, and the banner shows the engine's own
        // information.
        return;
    }
    application.SetProgramHasHeader(true);
    ProgramInformation& information = application.GetProgramInformation();
    information.programName = reader.GetValue("program_name");
    information.version = reader.GetValue("program_version");
    information.release = reader.GetValue("program_release");
    information.productName = reader.GetValue("product_name");
    information.copyright = reader.GetValue("program_copyright");
    information.email = reader.GetValue("program_email");
    information.author = reader.GetValue("program_author");
    information.authorEmail = reader.GetValue("program_author_email");
    information.compiled = reader.GetValue("program_compiled");

    ApplicationTexts& texts = application.GetComObject().GetApplicationTexts();
    texts.name = information.programName;
    // The host gets version and release as one text: "3" and "2" become "3.2". The banner joins
    // the same two parts by itself.
    texts.version = information.version;
    texts.version.AppendChar('.');
    texts.version.Append(information.release);
    texts.copyright = information.copyright;
    texts.email = information.email;
    texts.author = information.author;
    // The mail part is added only when the header gives an address, so the host sees no empty
    // brackets after the author.
    if (information.authorEmail.IsNotEmpty()) {
        texts.author.Append(" (E-mail: ");
        texts.author.Append(information.authorEmail);
        texts.author.Append(")");
    }
    texts.compiled = information.compiled;
}

// Shows what the program information holds at this moment, so ReadProgramInformation must have run
// before it for a packaged script to appear under its own data.
void MyService::WriteBanner() {
    const ProgramInformation& information = application.GetProgramInformation();
    output << information.programName.GetText() << " Version: " << information.version.GetText()
           << "." << information.release.GetText()
           << ", Compiled: " << information.compiled.GetText()
           << "\nCopyright: " << information.copyright.GetText()
           << " (E-mail: " << information.email.GetText() << ")"
           << "\nAuthor: " << information.author.GetText()
           << " (E-mail: " << information.authorEmail.GetText() << ")\n";
}

void MyService::WriteUsage() {
    TextString usage;
    application.OptionTable().GetUsageText(usage);
    output << usage.GetText();
}

void MyService::WriteStartMessage() {
    output << "Start of " << application.GetProgramInformation().programName.GetText()
           << " execution at " << TimeStamp().Format('-', ':', true) << "\n"
           << kRule;
    // Flushed here so that the start line is out before the script is loaded and writes lines of
    // its own.
    output.Flush();
}

void MyService::WriteEndMessage() {
    FRELK_TRACE(DebugTracer::kEngineRun, kTraceClass, "Main() - end execution message");
    output << kRule << "End of Frelk execution at " << TimeStamp().Format('-', ':', true) << "\n";
    output.Flush();
}

bool MyService::LoadAndRun() {
    const EngineOptions& options = application.Options();
    Language& language = application.GetLanguage();
    const char* programName = application.GetProgramInformation().programName.GetText();
    // This is the application's own text, not a local one: the reason of a failed grammar
    // definition or run can still be read there after the return.
    TextString& errorText = application.GetErrorText();
    if (!language.DefineGrammar(errorText, application.GetComObject().GetGrammarStandIns())) {
        output << "***SYSTEM ERROR***\n"
               << programName << " Control Language Internal definition error:\n"
               << errorText.GetText() << "\n";
        return false;
    }
    application.SetDebugListing(options.debug->IsSet());
    bool failed = false;
    // The listing is set first because this test reads it back. A script with a header is refused
    // it: the setting is taken back and the run ends below, before anything is loaded.
    if (application.IsDebugListing() && application.HasProgramHeader()) {
        output << "Illegal debug option -d. This option is only allowed for source format "
                  "input scripts\n";
        application.SetDebugListing(false);
        failed = true;
    }
    // Windows mode needs a run in the foreground; in the background the option has no effect.
    application.SetWindowsMode(options.windows->IsSet() && !application.IsBackground());
    if (failed) {
        return false;
    }
    // A wait of this thread that is handed no stop (the open of a FIFO, which waits for its
    // peer) ends with the run all the same.
    const platform::ThreadStopScope runStop(&language.GetEnvironment()->StopSignal());
    try {
        language.Load(options.programFile->GetValue(), options.statements->GetValue());
    } catch (const IncludeException& error) {
        output << "Load error in " << programName << " Source Language File:\n"
               << "     filename: " << error.GetFileName().GetText() << "\n"
               << "     message:  " << error.GetMessage().GetText() << "\n";
        return false;
    }
    // A syntax check is over once the script has loaded: it counts as success, and no run result
    // is recorded in the application.
    if (options.syntaxCheck->IsSet()) {
        return true;
    }
    const bool succeeded = language.Run(0, errorText, application.IsDebugListing());
    application.SetRunSucceeded(succeeded);
    // A program that ran to its end and failed only for what was left to finish was not
    // interrupted: its line says so.
    if (!succeeded) {
        output << (language.FailedAfterItsEnd() ? "PROGRAM ENDED WITH ERRORS: "
                                                : "PROGRAM INTERRUPTED: ")
               << errorText.GetText() << "\n";
    }
    return succeeded;
}

void MyService::StopForConsoleInterrupt(Language& language) {
    language.StopProgram(kConsoleInterruptResult, kConsoleInterruptText);
}

// The exchange lets only the first interrupt through; later ones return at once, so the trace is
// dumped and the script stopped a single time. The stop must be asked for before the wait, which
// otherwise would wait for a program that nobody told to end.
bool MyService::OnConsoleInterrupt() {
    if (interruptHandled.exchange(true)) {
        return true;
    }
    application.DumpTrace();
    Language& language = application.GetLanguage();
    StopForConsoleInterrupt(language);
    if (!language.WaitForStop()) {
        // _Exit runs no destructors and no exit handlers, so the end of the process cannot get
        // stuck on a script that did not stop.
        std::_Exit(kInterruptExitCode);
    }
    return true;
}

void MyService::WriteToLog(const char* text) {
    FRELK_TRACE(DebugTracer::kEngineRun, kTraceClass, "WriteToLog(%s)", text);
    output << text << "\n";
}

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/IncludeException.h"
#include "engine/ProcedureFactory.h"
#include "engine/ProgramEnvironment.h"
#include "foundation/MultiTaskingEvent.h"
#include "foundation/TextString.h"
#include "language/Action.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"
#include "language/grammar/GrammarTables.h"

class EngineApp;
class ProgramEnvironment;
class ScriptFileReader;

// The script language of one engine run: the grammar, the program loaded from the script file
// and the command-line statements, and the run's program environment. The runner defines the
// grammar, loads and runs the program, once each and in this order, on the script's thread;
// other threads (a cancel, a console interrupt, a service stop) may stop the program and wait
// for the run to end.
class Language : public ProgramLanguage {
public:
    // The nesting of #INCLUDE files allowed below the script file.
    static constexpr int kMaxIncludeDepth = 64;
    // How long WaitForStop waits for the run to end.
    static constexpr uint32_t kStopWaitMilliseconds = 6000;

    explicit Language(EngineApp& application);
    ~Language() override;

    using StandIns = ActionStandIns;

    // Sets the quote characters and case folding and makes the store use the script grammar,
    // which the four grammar builders defined and linked at build time (ScriptSyntaxTable). A
    // rule's action is made when the translator first needs it: the test's stand-in when it
    // has one for the class, else a new object of the class; the engine itself gives no
    // stand-ins. Returns true; a grammar error fails the build instead, so errorText stays.
    bool DefineGrammar(TextString& errorText, const StandIns& standIns = nullptr);
    // The grammar builders, read at run time: each adds its lines in order, every line that has
    // an action bound to the action's class. They expect the store to be cleared before the
    // first; LinkSyntax then links them as the build does.
    void DefineSyntax1();
    void DefineSyntax2();
    void DefineSyntax3();
    void DefineSyntax4();
    // Reads the statements (as line 0 of "Command Line") and the script file with its include
    // files, then translates them. Throws IncludeException naming the file and the problem.
    void Load(const char* fileName, const char* statements);
    // Runs the program, or with debug only lists it; true when it ended with result 0. The
    // mode is always 0 (a normal run).
    bool Run(int32_t mode, TextString& errorText, bool debug);
    // After a Run that returned false: the program itself ended (its last line, STOP) and the
    // failure is what its background sources could not finish at the end (replies not sent),
    // so nothing interrupted it.
    bool FailedAfterItsEnd() const { return failedAfterItsEnd; }
    // Asks the program to stop with the result and message; a later Run refuses to start.
    void StopProgram(int32_t resultCode, const char* message);
    // Waits up to kStopWaitMilliseconds for Run to return; true when it has.
    bool WaitForStop();
    // After the run: its families end, which may wait for partners that are owed output (a
    // stop ends those waits).
    void EndFamilies();

    ProgramEnvironment* GetEnvironment() override { return environment.get(); }
    // The loaded program; null before Load.
    ProgramLanguageCode* GetProgram() const { return program.get(); }

protected:
    std::unique_ptr<SemanticProcedure> MakeAction(ActionClassId action) override;

private:
    // The script line that includes a file, and the file it stands in: a failure to read the
    // included file names both.
    struct IncludingLine {
        const char* sourceName;
        int32_t number;
        const TextString& text;
    };

    // Reads the file at path into the program, its lines named after sourceName (the name as
    // the include line or the '@' option wrote it); includedFrom is null for the script itself.
    void Include(const char* sourceName, const char* path, bool optional,
                 const IncludingLine* includedFrom);
    void ReadIncludedLines(ScriptFileReader& reader, const char* sourceName, int32_t& lineCount);
    void IncludeFromLine(const IncludingLine& line);
    // The message of a failure to include a file, with the line and the file that include it.
    static TextString IncludeFailure(const char* message, const IncludingLine* includedFrom);
    void WriteDebugListing();
    // True when the program ended with result 0; else its stop message is the error text.
    bool ExecuteProgram(TextString& errorText);

    // Marks a file as being read while it lives; refuses a file that is being read already.
    class OpenFile {
    public:
        OpenFile(Language& language, const char* sourceName, const std::string& resolvedPath,
                 const IncludingLine* includedFrom);
        ~OpenFile();
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;

    private:
        std::vector<std::string>& includeStack;
    };

    EngineApp& application;
    StandIns standIns;
    // Guards the program pointer, which a stop from another thread reads while Load sets it.
    std::mutex programMutex;
    // The environment outlives the program, which is deleted first.
    std::unique_ptr<ProgramEnvironment> environment;
    std::unique_ptr<ProgramLanguageCode> program;
    MultiTaskingEvent runEnded;
    MultiTaskingEvent stopRequested;
    // The message of the last stop, which a run refused for it reports (guarded by the
    // program mutex).
    TextString stopMessage;
    bool failedAfterItsEnd = false;
    // The files being read, outermost first, by their resolved paths.
    std::vector<std::string> includeStack;
};

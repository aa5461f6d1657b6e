#pragma once

class ExternalFileConsole;
class InputWindowInterface;
class ProfileStore;
class ProgramEnvironment;
class ProgramLanguageCode;
class ScriptVariable;
class TextString;

// The state of one run of a translated program. The run keeps it on its stack; while it
// exists the environment hands it out. When the run ends it takes itself back from the
// environment and from the program's variables, so nothing can reach it afterwards.
class RunContext {
public:
    // None of the arguments is owned; the program may be null (nothing to stop).
    RunContext(ProgramEnvironment& environment, ProgramLanguageCode* program);
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;
    ~RunContext();

    ProgramLanguageCode* GetProgram() const { return program; }

    // The run's output stream, flushed before a value prompt; may be null.
    ExternalFileConsole* GetOutput() const { return output; }
    void SetOutput(ExternalFileConsole* stream) { output = stream; }
    // The window that collects value prompts and INPUT fields; without one nobody is asked.
    InputWindowInterface* GetInputWindow() const { return inputWindow; }
    void SetInputWindow(InputWindowInterface* window) { inputWindow = window; }
    // The engine module's application profile, where REGSAVE keeps variables; may be null.
    ProfileStore* GetApplicationProfile() const { return applicationProfile; }
    void SetApplicationProfile(ProfileStore* profile) { applicationProfile = profile; }
    // INPUT CANCEL's variable: it receives "TRUE" or "FALSE" instead of a cancel stopping
    // the program.
    ScriptVariable* GetCancelVariable() const { return cancelVariable; }
    void SetCancelVariable(ScriptVariable* variable) { cancelVariable = variable; }

    // Writes a note line to the run's log.
    void WriteNote(const TextString& text);

    // Shows the input window with the fields queued so far. A cancel sets the cancel variable
    // or, without one, stops the program with "Program cancelled by user".
    void CheckInputCancelled();

private:
    ProgramEnvironment& environment;
    ProgramLanguageCode* program;
    ExternalFileConsole* output = nullptr;
    InputWindowInterface* inputWindow = nullptr;
    ProfileStore* applicationProfile = nullptr;
    ScriptVariable* cancelVariable = nullptr;
};

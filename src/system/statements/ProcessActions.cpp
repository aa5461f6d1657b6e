// The statements that start programs and change the engine process's surroundings: EXEC,
// COMMANDLINE, ENV SET and ENV, CURRENTDIR and SLEEP.
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/RegistryAccess.h"
#include "foundation/StringList.h"
#include "language/Actions.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "system/ExecProgram.h"

namespace {

constexpr const char* kInstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvaro\\Frelk";
constexpr const char* kLauncherName = "FrelkLaunch";

void SetStatusNumber(ScriptVariable* status, int32_t number) {
    if (status != nullptr) {
        status->SetInteger(number);
    }
}

// The launch program in the install directory ("Installdir" of the install key), else beside
// the running program. False with the failure text when neither is known.
bool FindLauncher(TextString& launcher, TextString& failure) {
    try {
        RegistryValue value;
        RegistryAccess::QueryValue(kInstallKey, "Installdir", value);
        value.GetText(launcher);
        if (value.type == RegistryValue::kExpandString) {
            RegistryAccess::ExpandEnvironmentText(launcher);
        }
    } catch (const RegistryAccessException& exception) {
        launcher.Assign(platform::ComponentLibrary::ProgramDirectory().c_str());
        if (launcher.IsEmpty()) {
            failure.Assign("Cannot read Frelk install directory from Registry: ");
            failure.Append(exception.GetExceptionText());
            return false;
        }
    }
    const char last = launcher.GetLastChar();
    if (launcher.IsNotEmpty() && last != '/' && last != '\\') {
        launcher.AppendChar('/');
    }
    launcher.Append(kLauncherName);
    return true;
}

}  // namespace

// EXEC command [NOWAIT] [LOG] [OK] [STATUS var] [OUTPUT var] [INPUT var] [DIRECTORY dir]
void ExecAction::Perform(ActionEnvironment& environment) {
    const bool noWait = environment.TakeFlag(OptionIndex::ExecNowaitAction);
    const bool log = environment.TakeFlag(OptionIndex::ExecLogAction);
    const bool okText = environment.TakeFlag(OptionIndex::ExecOkAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ExecReturnAction);
    ScriptVariable* outputVariable = environment.TakeSlot(OptionIndex::ExecOutputAction);
    ScriptVariable* inputVariable = environment.TakeSlot(OptionIndex::ExecInputlistAction);
    TextString directory;
    directory = environment.TakeText(OptionIndex::ExecDirectoryAction);
    TextString command;
    PopText(command);
    // The input is taken before any result is set: OUTPUT and STATUS may name the INPUT list.
    StringList input;
    ScriptVariable::AddVariableLines(input, inputVariable);
    StringList output;

    SetClauseText(status, "0");
    TextString launcher;
    TextString failure;
    if (!FindLauncher(launcher, failure)) {
        ScriptVariable::CopyToVariable(output, outputVariable);
        SetClauseText(status, failure.GetText());
        return;
    }
    try {
        const int exitCode = environment.Family<ExecProgram>().Run(
            launcher, command, inputVariable != nullptr ? &input : nullptr,
            outputVariable != nullptr ? &output : nullptr, directory, noWait, false,
            log ? &environment : nullptr);
        if (exitCode != 0) {
            SetStatusNumber(status, exitCode);
        } else if (okText) {
            SetClauseText(status, "OK");
        }
    } catch (const ExecProgramException& exception) {
        SetClauseText(status, exception.GetExceptionText());
    }
    ScriptVariable::CopyToVariable(output, outputVariable);
}

// COMMANDLINE command [STATUS var]: the command run by the system's command interpreter.
void CommandlineAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::CommandlineStatusAction);
    TextString command;
    PopText(command);
    const int result = environment.Family<ExecProgram>().RunCommandInterpreter(command);
    if (result != 0) {
        SetStatusNumber(status, result);
    } else {
        SetClauseText(status, "OK");
    }
}

// ENV SET name TO value [STATUS var]
void EnvAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::EnvStatusAction);
    TextString value;
    TextString name;
    PopText(value);
    PopText(name);
    SetClauseText(status, "OK");
    if (setenv(name.GetText(), value.GetText(), 1) != 0) {
        TextString message;
        GetLastErrorText(message);
        SetClauseText(status, message.GetText());
        return;
    }
    // The C library reads TZ again only when told: without this, times written after the
    // change would keep the old zone until something happened to read a date.
    if (name.IsEqual("TZ")) {
        tzset();
    }
}

// ENV(name): the value of the environment variable; empty when it is not set.
void EnvFuncAction::Perform(ActionEnvironment& /*environment*/) {
    TextString name;
    PopText(name);
    PushText(getenv(name.GetText()));
}

// CURRENTDIR directory [STATUS var]: without STATUS a failure stops the program.
void CurrentdirAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::CurrentdirStatusAction);
    TextString directory;
    PopText(directory);
    SetClauseText(status, "OK");
    // A blank name, as an empty one, names no directory: the root is never taken for it.
    if (directory.IsBlank()) {
        return;
    }
    TextString path(directory);
    const char last = path.GetLastChar();
    if (last != '/' && last != '\\') {
        path.AppendChar('/');
    }
    try {
        ExternalFile(path.GetText()).SetCurrentDirectory();
    } catch (const ExternalFileException& exception) {
        TextString message(exception.GetErrorText());
        message.Append(": '");
        message.Append(directory);
        message.Append("'");
        if (status != nullptr) {
            status->SetText(message);
        } else {
            StopProgramWithError(message.GetText());
        }
    }
}

// CURRENTDIR: the process's current directory.
void CurrentdirFuncAction::Perform(ActionEnvironment& /*environment*/) {
    ExternalFile current("");
    TextString path;
    if (current.SetToCurrentDirectory()) {
        path.Assign(current.GetFullName());
    }
    PushText(std::move(path));
}

// SLEEP seconds: no wait for 0 or fewer.
void SleepAction::Perform(ActionEnvironment& environment) {
    environment.GetBackgroundEvents().Sleeping(PopNumber());
}

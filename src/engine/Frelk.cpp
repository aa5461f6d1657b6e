#include "engine/Frelk.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "engine/EngineApp.h"
#include "engine/Language.h"
#include "engine/MyService.h"
#include "engine/OutputTarget.h"
#include "engine/ProductTexts.h"
#include "foundation/DebugTracer.h"
#include "foundation/ExternalFile.h"
#include "foundation/TextItem.h"

using platform::DispatchCall;
using platform::HRESULT;
using platform::S_OK;
using platform::Variant;

namespace {

constexpr const char* kTraceClass = "CFrelk";

std::string FrelkVersionText() {
    return ProductTexts::kVersion;
}
std::string FrelkCopyrightText() {
    return ProductTexts::kCopyright;
}
std::string FrelkAuthorText() {
    return std::string(ProductTexts::kAuthor) + ", e-mail: " + ProductTexts::kAuthorEmail;
}
std::string FrelkEmailText() {
    return ProductTexts::kEmail;
}
std::string FrelkCompiledText() {
    return ProductTexts::Compiled();
}

// Carries out the settings of the engine command line that come before the run. A directory
// that cannot be entered fails the run before its first statement (MyService::Main), and no log
// file is cleared in the directory the run would wrongly stay in. A log that -c leaves (it is no
// regular file) is written on, a log name that is no place for a log (a FIFO) is not used, and
// the run's first line says why.
void PrepareRun(EngineApp& application, const char* commandLine, bool consoleIoMode) {
    application.ParseCommandLine(commandLine);
    const EngineOptions& options = application.Options();
    const bool enteredDirectory = ChangeCurrentDirectory(options.currentDirectory->GetValue(),
                                                         application.GetDirectoryError());
    application.SetIncludeDirectory(options.includeDirectory->GetValue());
    OutputTarget& output = application.GetOutput();
    const std::string logNotice = output.UseLogFile(options.logFile->GetValue(),
                                                    options.clearLog->IsSet() && enteredDirectory);
    output.SetEcho(consoleIoMode);
    if (options.logSize->IsSet()) {
        output.SetLogSizeLimit(application.LogSizeLimit());
    }
    output.SetFireEvents(!consoleIoMode && !options.noLog->IsSet());
    if (!logNotice.empty()) {
        output << logNotice.c_str() << "\n";
    }
}

// An exception that left the run: it ends the run as a failure and is reported in its log, so
// that the host learns of it through the return code instead of an exception.
void ReportRunException(EngineApp& application, const char* what) {
    FRELK_TRACE(DebugTracer::kEngineRun, kTraceClass, "Execute() catch(...)");
    OutputTarget& output = application.GetOutput();
    output << "PROGRAM INTERRUPTED: " << what << "\n";
    output.Flush();
}

}  // namespace

Frelk::Frelk(platform::ComponentModule& module) : DispatchObject(module) {}

const platform::DispatchTable<Frelk>& Frelk::Members() {
    using platform::DISPATCH_METHOD;
    using platform::DISPATCH_PROPERTYGET;
    using platform::DISPATCH_PROPERTYPUT;
    static const platform::DispatchTable<Frelk> table(
        "FrelkDll.Frelk.1",
        {
            {"Execute", kExecute, DISPATCH_METHOD, 2, &Frelk::ExecuteMember},
            {"FrelkVersion", kFrelkVersion, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetProductText<&FrelkVersionText>},
            {"FrelkCopyright", kFrelkCopyright, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetProductText<&FrelkCopyrightText>},
            {"FrelkAuthor", kFrelkAuthor, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetProductText<&FrelkAuthorText>},
            {"FrelkEmail", kFrelkEmail, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetProductText<&FrelkEmailText>},
            {"FrelkCompiled", kFrelkCompiled, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetProductText<&FrelkCompiledText>},
            {"ConsoleIoMode", kConsoleIoMode, DISPATCH_METHOD, 0, &Frelk::ConsoleIoModeMember},
            {"WinHostStatus", kWinHostStatus, DISPATCH_PROPERTYPUT, 0, &Frelk::PutWinHostStatus},
            {"WinHostResult", kWinHostResult, DISPATCH_PROPERTYPUT, 0, &Frelk::PutWinHostResult},
            {"WinHostList", kWinHostList, DISPATCH_METHOD, 2, &Frelk::WinHostListMember},
            {"ApplicationName", kApplicationName, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetApplicationText<&ApplicationTexts::name>},
            {"ApplicationVersion", kApplicationVersion, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetApplicationText<&ApplicationTexts::version>},
            {"ApplicationCopyright", kApplicationCopyright, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetApplicationText<&ApplicationTexts::copyright>},
            {"ApplicationAuthor", kApplicationAuthor, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetApplicationText<&ApplicationTexts::author>},
            {"ApplicationEmail", kApplicationEmail, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetApplicationText<&ApplicationTexts::email>},
            {"ApplicationCompiled", kApplicationCompiled, DISPATCH_PROPERTYGET, 0,
             &Frelk::GetApplicationText<&ApplicationTexts::compiled>},
            {"CancelExecution", kCancelExecution, DISPATCH_METHOD, 0,
             &Frelk::CancelExecutionMember},
        });
    return table;
}

int32_t Frelk::Execute(const char* commandLine) {
    FRELK_TRACE(DebugTracer::kEngineRun, kTraceClass, "Execute(%s) start", commandLine);
    applicationTexts = ApplicationTexts{};
    const int32_t returnCode = Run(commandLine);
    FRELK_TRACE(DebugTracer::kEngineRun, kTraceClass, "Execute() end");
    return returnCode;
}

int32_t Frelk::Run(const char* commandLine) {
    try {
        EngineApp application(*this);
        try {
            PrepareRun(application, commandLine, IsConsoleIoMode());
            MyService service(application);
            return service.Start(false);
        } catch (const std::exception& error) {
            ReportRunException(application, error.what());
        } catch (...) {
            ReportRunException(application, "unexpected exception");
        }
    } catch (...) {
        // The run's record could not be built: there is no log to report it in.
        FRELK_TRACE(DebugTracer::kEngineRun, kTraceClass, "Execute() catch(...)");
    }
    return 1;
}

void Frelk::CancelExecution() {
    std::lock_guard lock(runMutex);
    FRELK_TRACE(DebugTracer::kCancelAndService, kTraceClass, "CancelExecution() start theApp=%p",
                static_cast<void*>(currentRun));
    if (currentRun == nullptr) {
        return;
    }
    // Events go off before the stop, so that not even the line that reports the cancel
    // reaches the host as an event.
    currentRun->GetOutput().SetFireEvents(false);
    // A console host cancels a run only for a console event that reached it while the run's
    // own handler was not installed: the cancel is that interrupt.
    if (IsConsoleIoMode()) {
        MyService::StopForConsoleInterrupt(currentRun->GetLanguage());
    } else {
        currentRun->GetLanguage().StopProgram(1, "Cancelled by user");
    }
    currentRun->GetLanguage().WaitForStop();
    currentRun->DumpTrace();
}

void Frelk::SetCurrentRun(EngineApp* run) {
    std::lock_guard lock(runMutex);
    currentRun = run;
}

void Frelk::FireLogMessage(int32_t messageType, const char* line) const {
    const Variant arguments[] = {Variant(messageType), Variant(line)};
    Events().Fire(kLogMessageEvent, arguments);
}

HRESULT Frelk::Fire_WinHost(const char* command, const char* value, int32_t lineCount,
                            platform::ExceptionInfo& exception) const {
    const Variant arguments[] = {Variant(command), Variant(value), Variant(lineCount)};
    return Events().Fire(kWinHostEvent, arguments, &exception);
}

HRESULT Frelk::ExecuteMember(DispatchCall& call) {
    std::string commandLine;
    if (HRESULT result = DispatchCall::Read(call.Argument(0), commandLine);
        platform::Failed(result)) {
        return result;
    }
    call.Argument(1) = Variant(Execute(commandLine.c_str()));
    return S_OK;
}

HRESULT Frelk::ConsoleIoModeMember(DispatchCall&) {
    ConsoleIoMode();
    return S_OK;
}

HRESULT Frelk::CancelExecutionMember(DispatchCall&) {
    CancelExecution();
    return S_OK;
}

HRESULT Frelk::PutWinHostStatus(DispatchCall& call) {
    std::string status;
    if (HRESULT result = DispatchCall::Read(call.PutValue(), status); platform::Failed(result)) {
        return result;
    }
    winHost.status.AssignBytes(status.data(), static_cast<int>(status.size()));
    return S_OK;
}

HRESULT Frelk::PutWinHostResult(DispatchCall& call) {
    std::string line;
    if (HRESULT result = DispatchCall::Read(call.PutValue(), line); platform::Failed(result)) {
        return result;
    }
    winHost.resultLines.AppendItem(std::make_unique<TextItem>(line.c_str()));
    return S_OK;
}

HRESULT Frelk::WinHostListMember(DispatchCall& call) {
    std::unique_ptr<ListItem> first = winHost.inputLines.RemoveHead();
    if (first == nullptr) {
        call.Argument(0) = Variant(int32_t{0});
        call.Argument(1) = Variant("");
        return S_OK;
    }
    call.Argument(0) = Variant(int32_t{1});
    call.Argument(1) = Variant(static_cast<const TextItem&>(*first).GetText());
    return S_OK;
}

template <std::string (*Text)()>
HRESULT Frelk::GetProductText(DispatchCall& call) {
    call.SetResult(Variant(Text()));
    return S_OK;
}

template <TextString ApplicationTexts::*Text>
HRESULT Frelk::GetApplicationText(DispatchCall& call) {
    const TextString& text = applicationTexts.*Text;
    call.SetResult(
        Variant(std::string_view(text.GetText(), static_cast<size_t>(text.GetLength()))));
    return S_OK;
}

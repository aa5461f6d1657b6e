#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "engine/ProcedureFactory.h"
#include "foundation/FrelkControl.h"
#include "foundation/FrelkDllIdentifiers.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"
#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/DispatchCall.h"
#include "platform/dispatch/DispatchObject.h"
#include "platform/dispatch/DispatchTable.h"

class EngineApp;

// The texts a host learns about the packaged application a script file describes in its header.
struct ApplicationTexts {
    TextString name;
    TextString version;
    TextString copyright;
    TextString author;
    TextString email;
    TextString compiled;
};

// What a WINHOST request and the host's answer to it consist of, kept by the engine object
// while the request is handled.
struct WinHostExchange {
    TextString status;
    LinkedList resultLines;  // TextItem lines the host returned
    LinkedList inputLines;   // TextItem lines the script offers the host
};

// The engine object, class Frelk with interface IFrelk: every host reaches the interpreter
// through it. Execute runs one engine command line to its end on the calling thread; meanwhile
// the object fires LogMessage for each finished output line and WinHost for the script's host
// requests, and CancelExecution may stop the run from another thread.
class Frelk final : public platform::DispatchObject<Frelk, FrelkControl>, public FrelkDispatchIds {
public:
    // Each object holds a lock on the module that serves it.
    explicit Frelk(platform::ComponentModule& module);

    static const platform::DispatchTable<Frelk>& Members();

    // Runs one engine command line (options, a script file, statements) to its end; 0 when
    // the run succeeded, 1 when it failed. Never throws. One run at a time per object.
    int32_t Execute(const char* commandLine);
    // From now on output lines go to standard output instead of LogMessage events, and
    // WINHOST requests are not passed to the host.
    void ConsoleIoMode() { consoleIoMode.store(true); }
    bool IsConsoleIoMode() const { return consoleIoMode.load(); }
    // Stops the running script with "Cancelled by user" and waits up to 6000 ms for the run to
    // end. Any thread may call it; outside a run it does nothing.
    void CancelExecution();
    // The stand-ins a test gives for action classes of the grammar of every later run.
    void SetGrammarStandIns(ActionStandIns standIns) { grammarStandIns = std::move(standIns); }
    const ActionStandIns& GetGrammarStandIns() const { return grammarStandIns; }

    const ApplicationTexts& GetApplicationTexts() const { return applicationTexts; }
    ApplicationTexts& GetApplicationTexts() { return applicationTexts; }
    WinHostExchange& GetWinHostExchange() { return winHost; }

    // Fires LogMessage(type, line) to every connected sink; the sinks' results are ignored.
    void FireLogMessage(int32_t messageType, const char* line) const;
    // Fires WinHost(command, value, count) to every connected sink in turn, synchronously.
    // DISP_E_EXCEPTION with `exception` filled when a sink raised one.
    platform::HRESULT Fire_WinHost(const char* command, const char* value, int32_t lineCount,
                                   platform::ExceptionInfo& exception) const;

    // Set and cleared by the run's EngineApp. Clearing waits for a cancel in progress.
    void SetCurrentRun(EngineApp* run);

private:
    // Handlers of the interface members.
    platform::HRESULT ExecuteMember(platform::DispatchCall& call);
    platform::HRESULT ConsoleIoModeMember(platform::DispatchCall& call);
    platform::HRESULT CancelExecutionMember(platform::DispatchCall& call);
    platform::HRESULT PutWinHostStatus(platform::DispatchCall& call);
    platform::HRESULT PutWinHostResult(platform::DispatchCall& call);
    platform::HRESULT WinHostListMember(platform::DispatchCall& call);
    template <std::string (*Text)()>
    platform::HRESULT GetProductText(platform::DispatchCall& call);
    template <TextString ApplicationTexts::*Text>
    platform::HRESULT GetApplicationText(platform::DispatchCall& call);

    int32_t Run(const char* commandLine);

    std::atomic<bool> consoleIoMode{false};
    WinHostExchange winHost;
    ApplicationTexts applicationTexts;
    // Guards the current run against its end while a cancel uses it.
    std::mutex runMutex;
    EngineApp* currentRun = nullptr;
    ActionStandIns grammarStandIns;
};

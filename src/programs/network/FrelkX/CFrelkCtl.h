#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "foundation/DebugTracer.h"
#include "network/IpConnectionData.h"
#include "network/SilenceTimer.h"
#include "network/service/ServiceConnectionSocket.h"
#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/ControlCanvas.h"
#include "platform/dispatch/DispatchObject.h"
#include "platform/dispatch/EventSource.h"
#include "platform/tasking/Message.h"
#include "programs/network/FrelkX/ServiceVariable.h"

// The control through which a program calls a service offered at the broker: named variables
// filled line by line or bound to files, one CALL or STATUS request per connection to the
// broker's caller port, carried out on the calling thread.
class CFrelkCtl final : public platform::DispatchObject<CFrelkCtl>, private DebugTraceReceiver {
public:
    static constexpr const char* kProgId = "FrelkX.1";
    static constexpr const char* kVersionIndependentProgId = "FrelkX";
    static constexpr uint32_t kTraceCategory = 0x4000000;

    // The broker answers or times a request out within its wait seconds (at least its first
    // deadline); a broker that does neither is given up the margin later: with "No answer from
    // the host in time" once connected. An answer that has begun to come is waited for as
    // long as its bytes keep coming, until they stop for the answer's stall limit.
    static constexpr std::chrono::milliseconds kBrokerFirstDeadline{20000};
    static constexpr std::chrono::milliseconds kGuardMargin{30000};
    static constexpr std::chrono::milliseconds kAnswerStallLimit{60000};

    explicit CFrelkCtl(platform::ComponentModule& module);
    // The same, with the deadline and margin where a test shortens them.
    CFrelkCtl(platform::ComponentModule& module, std::chrono::milliseconds brokerFirstDeadline,
              std::chrono::milliseconds guardMargin);
    ~CFrelkCtl() override;

    static const platform::DispatchTable<CFrelkCtl>& Members();

    // Frames the bounds and writes "FrelkX V4.4" centred on their middle point.
    platform::HRESULT OnDraw(platform::ControlCanvas& canvas,
                             const platform::ControlRect& bounds) const;

    platform::HRESULT Advise(const platform::Ref<platform::Dispatch>& sink,
                             uint32_t& cookie) override {
        return events.Advise(sink, cookie);
    }
    platform::HRESULT Unadvise(uint32_t cookie) override { return events.Unadvise(cookie); }
    // Ends a Call or InputVariables under way ("Connection to host aborted"); later ones fail
    // at once.
    platform::HRESULT CancelCalls() override;

private:
    enum class RequestKind { Call, Status };

    platform::HRESULT Reset(platform::DispatchCall& call);
    platform::HRESULT GetVariable(platform::DispatchCall& call);
    platform::HRESULT PutVariable(platform::DispatchCall& call);
    platform::HRESULT Clear(platform::DispatchCall& call);
    platform::HRESULT GetNextLine(platform::DispatchCall& call);
    platform::HRESULT PutNextLine(platform::DispatchCall& call);
    platform::HRESULT GetIpAddress(platform::DispatchCall& call);
    platform::HRESULT PutIpAddress(platform::DispatchCall& call);
    platform::HRESULT GetIpPort(platform::DispatchCall& call);
    platform::HRESULT PutIpPort(platform::DispatchCall& call);
    platform::HRESULT Call(platform::DispatchCall& call);
    platform::HRESULT GetMoreLines(platform::DispatchCall& call);
    platform::HRESULT InputVariables(platform::DispatchCall& call);
    platform::HRESULT GetOutputVariables(platform::DispatchCall& call);
    platform::HRESULT GetLineCount(platform::DispatchCall& call);
    platform::HRESULT GetTimeout(platform::DispatchCall& call);
    platform::HRESULT PutTimeout(platform::DispatchCall& call);
    platform::HRESULT GetVersion(platform::DispatchCall& call);
    platform::HRESULT GetCompiled(platform::DispatchCall& call);
    platform::HRESULT GetCopyright(platform::DispatchCall& call);
    platform::HRESULT GetEmail(platform::DispatchCall& call);
    platform::HRESULT GetAuthor(platform::DispatchCall& call);
    platform::HRESULT ReadFile(platform::DispatchCall& call);
    platform::HRESULT WriteFile(platform::DispatchCall& call);
    platform::HRESULT ActivateTrace(platform::DispatchCall& call);

    ServiceVariable* CurrentVariable();
    ServiceVariable& CreateCurrentVariable();
    ServiceVariable& VariableNamed(const std::string& name);
    void RemoveInputVariables();

    // Reads the service name and password arguments and runs one request; false when it
    // failed, with the status as its error.
    bool RunRequest(platform::DispatchCall& call, RequestKind kind);
    void RunExchange();
    void OnNotification(int32_t code);
    void OnMessage(IpConnectionData& message);
    bool SendRequest();
    bool AppendInputFile(IpConnectionData& request, const ServiceVariable& variable);
    void ReadStatusAnswer(IpConnectionData& message);
    void ReadCallAnswer(IpConnectionData& message);
    bool StoreIntoFile(ServiceVariable& variable, IpConnectionData& message);
    void EndExchange();
    // A trace line of this thread while the control is the process's trace receiver: fired as
    // TraceInfo to the sinks.
    void ReceiveTrace(uint32_t categoryMask, const char* name, const char* data, int32_t length,
                      const char* sourceFile, int32_t sourceLine) override;

    platform::ComponentModule::ObjectLock lock;
    platform::EventSource events;
    std::list<ServiceVariable> variables;
    std::string variableName;
    std::string status;
    bool resultsReceived = false;
    std::string ipAddress = "127.0.0.1";
    int32_t ipPort = 5502;
    int32_t timeout = 15;
    std::string serviceName;
    std::string password;
    RequestKind requestKind = RequestKind::Call;
    std::string serviceState;
    std::string nameList;
    int32_t exchangeState = 0;
    std::unique_ptr<ServiceConnectionSocket> connection;
    SilenceTimer guardTimer;
    int64_t exchangeSerial = 0;
    // The thread of the exchange under way, 0 while none runs; read by CancelCalls.
    std::atomic<platform::ThreadId> exchangeThread{0};
    std::atomic<bool> cancelled{false};
    bool exchangeEnded = false;
    std::chrono::milliseconds brokerFirstDeadline;
    std::chrono::milliseconds guardMargin;
};

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "foundation/TextString.h"
#include "language/FamilyState.h"
#include "network/IpConnectionData.h"
#include "network/service/ServiceConnectionSocket.h"
#include "network/statements/ServiceBinding.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/tasking/Message.h"

class ScriptVariable;

// The state of a run's SERVICE statements: the variable list of the statement under way, the
// provider's link to the broker (kept from one START to the next while the script answers
// with RETURN without DISCONNECT) and the FrelkX control that the caller statements drive.
class ServiceInterface : public FamilyState {
public:
    static constexpr int32_t kDefaultProviderPort = 5501;
    static constexpr int32_t kDefaultCallerPort = 5502;
    static constexpr int32_t kDefaultTimeout = 15;
    // A file goes to the broker in pieces of at most this many bytes.
    static constexpr int kFilePieceBytes = 4072;

    ServiceInterface();
    ~ServiceInterface() override;

    void AddBinding(ScriptVariable& variable, const TextString& fileName, RowBuffer* buffer,
                    const TextString& fieldName, bool output);
    void ClearBindings() { bindings.clear(); }
    ServiceBinding* FindBinding(const TextString& name);

    // Provider side.
    void Start(const TextString& host, int32_t port, const TextString& serviceName,
               const TextString& password, ScriptVariable* clientVariable,
               ScriptVariable* statusVariable);
    void Return(bool disconnect, ScriptVariable* statusVariable);
    // Any thread: ends a waiting START.
    void Abort();
    void StopBackgroundWork() override { Abort(); }

    // Caller side, through the control; each returns the status text. A stop of the program
    // ends a CALL or QUERY that waits for the broker. The trace mask goes to the control.
    TextString Call(const TextString& host, int32_t port, const TextString& serviceName,
                    const TextString& password, int32_t timeout, uint32_t traceMask);
    TextString Query(const TextString& host, int32_t port, const TextString& serviceName,
                     const TextString& password, int32_t timeout, ScriptVariable* inputVars);
    TextString Result(ScriptVariable* outputVars);
    void Info(ScriptVariable* version, ScriptVariable* compiled, ScriptVariable* copyright,
              ScriptVariable* email, ScriptVariable* author);
    void ClearControl();

    void SendValue(ServiceBinding& binding, IpConnectionData& message, TextString& error);
    void ReceiveValue(ServiceBinding& binding, IpConnectionData& message, TextString& error);
    static void SkipValue(IpConnectionData& message);

private:
    enum ProviderState : int32_t { kNoRequest = 0, kWaitingForRequest = 1, kRequestReceived = 2 };

    void RunMessageLoop();
    void OnNotification(int32_t code);
    void SendSignOn();
    void ReadRequest();
    void DropConnection();
    void SetError(const TextString& text);
    void FlushConnection();

    void EnsureDispatch();
    void RunControlRequest(platform::DispId id, std::span<platform::Variant> arguments);
    void PrepareControl(const TextString& host, int32_t port, int32_t timeout);
    void PutBinding(const ServiceBinding& binding, TextString& error);
    void GetBinding(const ServiceBinding& binding, TextString& error);
    void SetControlText(platform::DispId id, const std::string& text);
    std::string GetControlText(platform::DispId id);

    std::vector<ServiceBinding> bindings;
    TextString serviceName;
    TextString password;
    TextString error;
    TextString clientName;
    std::unique_ptr<IpConnectionData> request;
    std::unique_ptr<ServiceConnectionSocket> connection;
    std::unique_ptr<platform::DispatchDriver> control;
    std::atomic<platform::ThreadId> waitingThread{0};
    std::atomic<bool> aborted{false};
    // Guards the control against a stop from another thread while it is made or replaced.
    std::mutex controlMutex;
    int32_t providerState = kNoRequest;
    bool reconnect = true;
    bool loopDone = false;
    int64_t connectionSerial = 0;
};

#pragma once

#include <cstdint>
#include <string>

#include "foundation/FrelkDllIdentifiers.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/dispatch/Ref.h"

class EngineEvents;

// The engine control of a windowed host: the engine component created by its class identifier,
// with the host's event sink connected, and one operation per member of IFrelk. Every failed
// call throws platform::DispatchException, whose message is the engine's error text.
//
// The thread that creates the control calls Execute and the property getters; CancelExecution
// may come from another thread while Execute runs.
class CFrelk : private FrelkDispatchIds {
public:
    CFrelk() = default;
    ~CFrelk();
    CFrelk(const CFrelk&) = delete;
    CFrelk& operator=(const CFrelk&) = delete;

    // Creates the engine control (the registered server of its class, else the engine library
    // beside the program) and connects `events` to its events. False when it cannot be created
    // or refuses the sink; GetCreationError tells why.
    bool Create(EngineEvents& events);
    bool IsCreated() const { return engine.Object().Get() != nullptr; }
    const std::string& GetCreationError() const { return creationError; }

    int32_t Execute(const std::string& commandLine);
    std::string GetFrelkVersion() const { return GetText(kFrelkVersion); }
    std::string GetFrelkCopyright() const { return GetText(kFrelkCopyright); }
    std::string GetFrelkAuthor() const { return GetText(kFrelkAuthor); }
    std::string GetFrelkEmail() const { return GetText(kFrelkEmail); }
    std::string GetFrelkCompiled() const { return GetText(kFrelkCompiled); }
    void ConsoleIoMode();
    void SetWinHostStatus(const std::string& status);
    void SetWinHostResult(const std::string& result);
    // The next line the script offers with WINHOST ... LIST; false when there is none.
    bool WinHostList(std::string& textLine);
    std::string GetApplicationName() const { return GetText(kApplicationName); }
    std::string GetApplicationVersion() const { return GetText(kApplicationVersion); }
    std::string GetApplicationCopyright() const { return GetText(kApplicationCopyright); }
    std::string GetApplicationAuthor() const { return GetText(kApplicationAuthor); }
    std::string GetApplicationEmail() const { return GetText(kApplicationEmail); }
    std::string GetApplicationCompiled() const { return GetText(kApplicationCompiled); }
    void CancelExecution();

private:
    // A text property of the engine.
    std::string GetText(platform::DispId id) const;
    void Disconnect();

    platform::DispatchDriver engine;
    uint32_t sinkCookie = 0;
    std::string creationError;
};

/*
 * Drives the engine component by member identifier, packing C++ values into variants and
 * converting what comes back. Create must succeed before the other calls, since it fills the
 * driver they all go through. A result that does not convert makes GetText throw, while Execute
 * and WinHostList fall back to a fixed value.
 */
#include "programs/windowed/CFrelk.h"

#include "foundation/FrelkDllIdentifiers.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "platform/dispatch/DispatchException.h"
#include "platform/dispatch/Variant.h"
#include "programs/windowed/EngineEventSink.h"

using namespace platform;

CFrelk::~CFrelk() {
    Disconnect();
}

// Create and the destructor both come here, so it has to work with no engine held. The sink is
// taken off first, because the cookie means nothing once the reference is released.
void CFrelk::Disconnect() {
    if (engine.Object() && sinkCookie != 0) {
        engine.Object()->Unadvise(sinkCookie);
    }
    sinkCookie = 0;
    engine.ReleaseDispatch();
}

bool CFrelk::Create(EngineEvents& events) {
    Disconnect();
    creationError.clear();
    const ClassLocation location{CLSID_Frelk, ComponentLibrary::PathBesideProgram("FrelkDll")};
    Ref<Dispatch> object;
    HRESULT result = ClassRegistry::CreateInstance(location, object);
    if (Succeeded(result)) {
        result = object->Advise(MakeRef<EngineEventSink>(events), sinkCookie);
    }
    if (Failed(result)) {
        creationError = DispatchException(result).what();
        return false;
    }
    // Reached only once the sink is accepted; after a failure the driver stays empty and IsCreated
    // is false.
    engine = DispatchDriver(std::move(object));
    return true;
}

// The second argument goes in as 0 and is read back as the result; 1 stands for one that is no
// integer.
int32_t CFrelk::Execute(const std::string& commandLine) {
    Variant arguments[] = {Variant(commandLine), Variant(int32_t{0})};
    engine.InvokeMethod(kExecute, arguments);
    return arguments[1].ChangeType(VarType::I4) == S_OK ? arguments[1].AsI4() : 1;
}

std::string CFrelk::GetText(DispId id) const {
    Variant text = engine.GetProperty(id);
    if (HRESULT r = text.ChangeType(VarType::String); Failed(r)) {
        throw DispatchException(r);
    }
    return text.AsString();
}

void CFrelk::ConsoleIoMode() {
    engine.InvokeMethod(kConsoleIoMode);
}

void CFrelk::SetWinHostStatus(const std::string& status) {
    engine.SetProperty(kWinHostStatus, Variant(status));
}

void CFrelk::SetWinHostResult(const std::string& result) {
    engine.SetProperty(kWinHostResult, Variant(result));
}

bool CFrelk::WinHostList(std::string& textLine) {
    Variant arguments[] = {Variant(int32_t{0}), Variant("")};
    engine.InvokeMethod(kWinHostList, arguments);
    const bool available = arguments[0].ChangeType(VarType::I4) == S_OK && arguments[0].AsI4() != 0;
    textLine = arguments[1].ChangeType(VarType::String) == S_OK ? arguments[1].AsString() : "";
    return available;
}

void CFrelk::CancelExecution() {
    engine.InvokeMethod(kCancelExecution);
}

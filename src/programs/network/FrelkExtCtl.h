#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/StringList.h"
#include "network/ExternalLinkClient.h"
#include "platform/dispatch/ComponentClass.h"
#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/ControlCanvas.h"
#include "platform/dispatch/DispatchObject.h"
#include "platform/dispatch/EventSource.h"
#include "programs/network/FrelkExtIdentifiers.h"

// The control FrelkExt ("FrelkExt.1"): one link to a group that a running script exports.
// A container reads a field by setting Field and then reading Line while MoreLines is 1, and
// writes one with PutField, a Line put per line and Send. Field changes, the host's close
// and a reconnect come as events, on the link's own thread.
class FrelkExtCtl final : public platform::DispatchObject<FrelkExtCtl>, public FrelkExtDispatchIds {
public:
    using CreateFunction = platform::HRESULT (*)(platform::Ref<platform::Dispatch>& object);

    explicit FrelkExtCtl(platform::ComponentModule& module);

    static const platform::DispatchTable<FrelkExtCtl>& Members();
    // The object map entry: "FrelkExtCtl Class", ProgIDs "FrelkExt.1" and "FrelkExt".
    static platform::ComponentClass ObjectMapEntry(CreateFunction createInstance);
    static const platform::TypeLibraryRegistration& TypeLibrary();

    // S_OK for IFrelkExtCtl only.
    platform::HRESULT InterfaceSupportsErrorInfo(const platform::Guid& interfaceId) const;
    // Frames the bounds and writes "FrelkExt V4.4" centred on their middle point.
    platform::HRESULT OnDraw(platform::ControlCanvas& canvas,
                             const platform::ControlRect& bounds) const;

    platform::HRESULT Advise(const platform::Ref<platform::Dispatch>& sink,
                             uint32_t& cookie) override;
    platform::HRESULT Unadvise(uint32_t cookie) override;

private:
    platform::HRESULT ConnectMember(platform::DispatchCall& call);
    platform::HRESULT DisconnectMember(platform::DispatchCall& call);
    platform::HRESULT GetIsConnected(platform::DispatchCall& call);
    platform::HRESULT GetFieldNames(platform::DispatchCall& call);
    platform::HRESULT GetField(platform::DispatchCall& call);
    platform::HRESULT PutField(platform::DispatchCall& call);
    platform::HRESULT GetLineCount(platform::DispatchCall& call);
    platform::HRESULT GetMoreLines(platform::DispatchCall& call);
    platform::HRESULT GetLine(platform::DispatchCall& call);
    platform::HRESULT PutLine(platform::DispatchCall& call);
    platform::HRESULT PutFieldMember(platform::DispatchCall& call);
    platform::HRESULT SendMember(platform::DispatchCall& call);
    platform::HRESULT GetAppend(platform::DispatchCall& call);
    platform::HRESULT PutAppend(platform::DispatchCall& call);
    platform::HRESULT GetUpdatable(platform::DispatchCall& call);

    static void OnFieldChanged(void* control, const TextString& name,
                               std::unique_ptr<StringList> lines);
    static void OnDisconnected(void* control);
    static void OnReconnected(void* control);

    platform::ComponentModule::ObjectLock lock;
    platform::EventSource events;
    // The members a container sets and reads, guarded against the link's event thread.
    std::mutex stateLock;
    std::string currentField;
    bool append = false;
    std::unique_ptr<StringList> pendingLines;
    int32_t updateMode = 0;
    int32_t reconnectSeconds = 0;
    // Last, so that it ends, with its callbacks, before the rest goes.
    ExternalLinkClient link;
};

#pragma once

#include <cstdint>

#include "platform/dispatch/ComponentClass.h"
#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/ControlCanvas.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/EventSource.h"
#include "platform/dispatch/Guid.h"
#include "platform/dispatch/Result.h"

// What the engine's COM class shares as a registered control: its entry in the module's
// object map with the registry entries it writes, the type library, the connection point
// of its events (_IFrelkEvents), error-information support for IFrelk and its face in a
// container. The engine class derives from it (through platform::DispatchObject) and adds
// the members of IFrelk.
class FrelkControl : public platform::Dispatch {
public:
    using CreateFunction = platform::HRESULT (*)(platform::Ref<platform::Dispatch>& object);

    // The object map entry of class Frelk: "Frelk Class", ProgIDs "FrelkDll.Frelk.1" and
    // "FrelkDll.Frelk", threading model "Apartment", registered as a control.
    static platform::ComponentClass ObjectMapEntry(CreateFunction createInstance);
    static const platform::TypeLibraryRegistration& TypeLibrary();

    // S_OK for IFrelk (all 16 bytes compared), S_FALSE for any other interface.
    platform::HRESULT InterfaceSupportsErrorInfo(const platform::Guid& interfaceId) const;

    // Frames the bounds and writes "Frelk V" and the version centred on their middle point.
    platform::HRESULT OnDraw(platform::ControlCanvas& canvas,
                             const platform::ControlRect& bounds) const;

    platform::HRESULT Advise(const platform::Ref<platform::Dispatch>& sink,
                             uint32_t& cookie) override;
    platform::HRESULT Unadvise(uint32_t cookie) override;

protected:
    // Each instance holds a lock on `module`, so the module cannot be unloaded under it.
    explicit FrelkControl(platform::ComponentModule& module) : lock(module) {}

    const platform::EventSource& Events() const { return events; }

private:
    platform::ComponentModule::ObjectLock lock;
    platform::EventSource events;
};

/*
 * Supplies the constant registration records of the Frelk class and its type library, together
 * with the control's error-information answer, drawing and event connections. ObjectMapEntry joins
 * the constants with the creation function it is given, while Advise and Unadvise pass straight to
 * the object's event source.
 */
#include "foundation/FrelkControl.h"

#include <string>

#include "foundation/FrelkBuildInfo.h"
#include "foundation/FrelkDllIdentifiers.h"
#include "platform/dispatch/ControlFace.h"

using namespace platform;

namespace {

// 132497 is 0x20591: set client site first, invisible at run time, activate when visible,
// inside-out, cannot link inside, recompose on resize.
constexpr ControlRegistration kControlKeys{102, "0", "132497", LIBID_FRELKDLLLib, "1.0"};

// Must stay ahead of kTypeLibrary, which is initialised from this array.
constexpr InterfaceRegistration kInterfaces[] = {{IID_IFrelk, "IFrelk"},
                                                 {DIID__IFrelkEvents, "_IFrelkEvents"}};

constexpr TypeLibraryRegistration kTypeLibrary{LIBID_FRELKDLLLib, "1.0",
                                               "FrelkDll 1.0 Type Library", kInterfaces};

}  // namespace

ComponentClass FrelkControl::ObjectMapEntry(CreateFunction createInstance) {
    return ComponentClass{CLSID_Frelk, "Frelk Class", "FrelkDll.Frelk.1", "FrelkDll.Frelk",
                          "Apartment", kControlKeys,  createInstance};
}

const TypeLibraryRegistration& FrelkControl::TypeLibrary() {
    return kTypeLibrary;
}

// S_FALSE is itself a success code, so a caller has to compare with S_OK; a SUCCEEDED test would
// accept every interface.
HRESULT FrelkControl::InterfaceSupportsErrorInfo(const Guid& interfaceId) const {
    return interfaceId == IID_IFrelk ? S_OK : S_FALSE;
}

HRESULT FrelkControl::OnDraw(ControlCanvas& canvas, const ControlRect& bounds) const {
    DrawControlFace(canvas, bounds, std::string("Frelk V") + kFrelkVersion);
    return S_OK;
}

HRESULT FrelkControl::Advise(const Ref<Dispatch>& sink, uint32_t& cookie) {
    return events.Advise(sink, cookie);
}

HRESULT FrelkControl::Unadvise(uint32_t cookie) {
    return events.Unadvise(cookie);
}

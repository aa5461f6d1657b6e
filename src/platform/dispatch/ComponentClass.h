#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Guid.h"
#include "platform/dispatch/Ref.h"
#include "platform/dispatch/Result.h"

namespace platform {

// The registry entries that mark a class as a control.
struct ControlRegistration {
    int toolboxBitmap = 0;               // resource number written in ToolboxBitmap32
    std::string_view miscStatus;         // default value of MiscStatus
    std::string_view miscStatusContent;  // MiscStatus\1, the status for the content aspect
    Guid typeLibrary;                    // written in TypeLib
    std::string_view version;            // written in Version
};

// One entry of a component library's object map: a class, how to make its instances and
// what its registration writes under HKEY_CLASSES_ROOT. The texts are literals that live
// as long as the library.
struct ComponentClass {
    Guid classId;
    std::string_view description;               // e.g. "Frelk Class"
    std::string_view progId;                    // e.g. "FrelkDll.Frelk.1"
    std::string_view versionIndependentProgId;  // e.g. "FrelkDll.Frelk", with CurVer = progId
    std::string_view threadingModel;            // e.g. "Apartment"
    std::optional<ControlRegistration> control;
    HRESULT (*createInstance)(Ref<Dispatch>& object) = nullptr;
};

// An interface described by a type library.
struct InterfaceRegistration {
    Guid interfaceId;
    std::string_view name;
};

// A type library's registration: under TypeLib\{library}\version the description, the
// module path (subkey 0\win32), FLAGS and HELPDIR; under Interface\{interface} each
// interface's name with its TypeLib.
struct TypeLibraryRegistration {
    Guid libraryId;
    std::string_view version;
    std::string_view description;
    std::span<const InterfaceRegistration> interfaces;
};

}  // namespace platform

#pragma once

#include <string>
#include <string_view>

#include "platform/dispatch/ComponentClass.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Guid.h"
#include "platform/dispatch/Ref.h"
#include "platform/dispatch/Result.h"

namespace platform {

// Where a class was found: its identifier and, for a class that is not registered, the
// library beside the program that offers it.
struct ClassLocation {
    Guid classId;
    std::string libraryPath;  // used only when the registry names no server for the class
};

// The registry of component classes, kept as on Windows under HKEY_CLASSES_ROOT of the
// registry store: <ProgID>\CLSID, <version-independent ProgID>\CurVer and
// CLSID\{class}\InprocServer32, the latter naming the shared library that serves the class.
class ClassRegistry {
public:
    // Writes the class's keys: both ProgIDs ("description", CLSID, CurVer) and the class key
    // CLSID\{class}, which is created anew (ProgID, VersionIndependentProgID, Programmable,
    // InprocServer32 = modulePath with ThreadingModel, and the control keys when the class
    // is a control). REGDB_E_WRITEREGDB when the registry refuses a write.
    static HRESULT RegisterClass(const ComponentClass& componentClass, std::string_view modulePath);
    // Removes both ProgID keys and the class key with everything below them; the CLSID key
    // itself stays.
    static HRESULT UnregisterClass(const ComponentClass& componentClass);

    static HRESULT RegisterTypeLibrary(const TypeLibraryRegistration& typeLibrary,
                                       std::string_view modulePath);
    // Removes the library's version key (and the library's key when no other version is
    // left) and its interfaces' keys.
    static HRESULT UnregisterTypeLibrary(const TypeLibraryRegistration& typeLibrary);

    // The class of a ProgID: <ProgID>\CLSID, or that of the ProgID named by <ProgID>\CurVer.
    // A ProgID that is not registered is looked up in the library beside the program named
    // after the ProgID's first part ("FrelkDll.Frelk" in libFrelkDll.so). CO_E_CLASSSTRING
    // when the class is found nowhere or the ProgID is malformed.
    static HRESULT FindClass(std::string_view progId, ClassLocation& location);

    // Loads the class's server (the registered one, else location.libraryPath) and makes an
    // instance. REGDB_E_CLASSNOTREG when there is no server; the loader's and the class
    // object's failures otherwise (see ComponentLibrary).
    static HRESULT CreateInstance(const ClassLocation& location, Ref<Dispatch>& object);

    // FindClass, then CreateInstance.
    static HRESULT CreateInstance(std::string_view progId, Ref<Dispatch>& object);

    // For a host whose component lies beside it: the class from the library beside the
    // program named after the ProgID's first part, without reading the registry store. When
    // that library is missing or does not serve the ProgID, CreateInstance(progId).
    static HRESULT CreateInstanceBesideProgram(std::string_view progId, Ref<Dispatch>& object);

    // The registered server library of a class; empty when there is none.
    static std::string ServerPath(const Guid& classId);

private:
    static HRESULT CreateFromLibrary(const std::string& path, const Guid& classId,
                                     Ref<Dispatch>& object);
};

}  // namespace platform

/*
 * Writes, removes and reads the registry entries of component classes and type libraries, and
 * makes objects from them. The register and unregister methods run their work through
 * ChangeRegistry, which turns a SystemError into a result code. Creation goes from a ProgID to a
 * class identifier, then to a library path, then to the library's class object, which makes the
 * instance. A ProgID without a registered class is sought in a library beside the program, and
 * ClassLocation carries that path from FindClass to CreateInstance. No state is held here between
 * calls; the registry store is the shared state.
 */
#include "platform/dispatch/ClassRegistry.h"

#include <optional>
#include <string>

#include "platform/SystemError.h"
#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "platform/registry/RegistryHive.h"
#include "platform/registry/RegistryKey.h"

namespace platform {
namespace {

// The limit is inclusive and counts bytes: 255 pass, 256 do not.
constexpr size_t kMaxProgIdBytes = 255;

// Puts one backslash between the parts and checks neither, so calls can be nested:
// Path(Path("TypeLib", id), "1.0") gives TypeLib\id\1.0.
std::string Path(std::string_view first, std::string_view second) {
    std::string path(first);
    path += '\\';
    path += second;
    return path;
}

std::string ClassKey(const Guid& classId) {
    return Path("CLSID", classId.ToString());
}

// Registry strings are stored with their terminating zero, as on Windows.
void WriteString(std::string_view keyPath, std::string_view valueName, std::string_view text) {
    bool created = false;
    RegistryKey key = RegistryKey::Create(RegistryHive::kClassesRoot, keyPath, {}, created);
    std::string data(text);
    // "abc" is thus stored as four bytes; ReadString cuts the zero off again.
    data += '\0';
    key.SetValue(valueName, kRegistryString, data);
}

void CreateEmptyKey(std::string_view keyPath) {
    bool created = false;
    RegistryKey::Create(RegistryHive::kClassesRoot, keyPath, {}, created);
}

// Gives no value for a missing key, a missing value, a type that is not text or any other
// SystemError, so callers cannot tell these apart. A stored empty text is still a value. An empty
// valueName stands for the key's default value.
std::optional<std::string> ReadString(std::string_view keyPath, std::string_view valueName) {
    try {
        RegistryValueData value =
            RegistryKey::Open(RegistryHive::kClassesRoot, keyPath, true).QueryValue(valueName);
        if (value.type != kRegistryString && value.type != kRegistryExpandString) {
            return std::nullopt;
        }
        // Without a zero in the data, find gives npos and the whole text is kept.
        return value.data.substr(0, value.data.find('\0'));
    } catch (const SystemError&) {
        return std::nullopt;
    }
}

bool KeyExists(std::string_view keyPath) {
    try {
        RegistryKey::Open(RegistryHive::kClassesRoot, keyPath, true);
        return true;
    } catch (const SystemError& error) {
        // Only a missing key counts as "no". Other failures are thrown on, so that a key that
        // cannot be opened is not taken for one already deleted; ChangeRegistry turns them into
        // REGDB_E_WRITEREGDB.
        if (error.Code() == kErrorFileNotFound) {
            return false;
        }
        throw;
    }
}

// Deletes the key with all its sub keys; a missing key is no error. An empty path would
// name the top key, which is never deleted.
void DeleteTree(const std::string& keyPath) {
    if (keyPath.empty() || !KeyExists(keyPath)) {
        return;
    }
    // Goes down to the deepest keys first, so that each key has lost its sub keys by the time it
    // is deleted itself.
    for (const std::string& subKey :
         RegistryKey::Open(RegistryHive::kClassesRoot, keyPath, true).SubKeyNames()) {
        DeleteTree(Path(keyPath, subKey));
    }
    RegistryKey::Delete(RegistryHive::kClassesRoot, keyPath);
}

void WriteProgId(std::string_view progId, const ComponentClass& componentClass,
                 std::string_view currentVersion) {
    const std::string key(progId);
    WriteString(key, "", componentClass.description);
    WriteString(Path(key, "CLSID"), "", componentClass.classId.ToString());
    // Only the version-independent ProgID passes a current version, and this is the link that
    // RegisteredClassId follows. It is left out when the class has no versioned ProgID.
    if (!currentVersion.empty()) {
        WriteString(Path(key, "CurVer"), "", currentVersion);
    }
}

void WriteControlKeys(const std::string& classKey, const ControlRegistration& control,
                      std::string_view modulePath) {
    // These two keys hold no value; their presence is what marks the class.
    CreateEmptyKey(Path(classKey, "Control"));
    CreateEmptyKey(Path(classKey, "Insertable"));
    // Library and resource number in one text: /opt/libA.so with 101 gives "/opt/libA.so, 101".
    WriteString(Path(classKey, "ToolboxBitmap32"), "",
                std::string(modulePath) + ", " + std::to_string(control.toolboxBitmap));
    WriteString(Path(classKey, "MiscStatus"), "", control.miscStatus);
    WriteString(Path(classKey, "MiscStatus\\1"), "", control.miscStatusContent);
    WriteString(Path(classKey, "TypeLib"), "", control.typeLibrary.ToString());
    WriteString(Path(classKey, "Version"), "", control.version);
}

void WriteClass(const ComponentClass& componentClass, std::string_view modulePath) {
    if (!componentClass.progId.empty()) {
        WriteProgId(componentClass.progId, componentClass, {});
    }
    if (!componentClass.versionIndependentProgId.empty()) {
        WriteProgId(componentClass.versionIndependentProgId, componentClass, componentClass.progId);
    }
    const std::string classKey = ClassKey(componentClass.classId);
    // Must come before the writes below. Otherwise keys from an earlier registration, such as the
    // control keys of a class that is no longer a control, would remain.
    DeleteTree(classKey);
    WriteString(classKey, "", componentClass.description);
    if (!componentClass.progId.empty()) {
        WriteString(Path(classKey, "ProgID"), "", componentClass.progId);
    }
    if (!componentClass.versionIndependentProgId.empty()) {
        WriteString(Path(classKey, "VersionIndependentProgID"), "",
                    componentClass.versionIndependentProgId);
    }
    CreateEmptyKey(Path(classKey, "Programmable"));
    const std::string serverKey = Path(classKey, "InprocServer32");
    // The default value of this key is what ServerPath reads when an instance is made.
    WriteString(serverKey, "", modulePath);
    WriteString(serverKey, "ThreadingModel", componentClass.threadingModel);
    if (componentClass.control) {
        WriteControlKeys(classKey, *componentClass.control, modulePath);
    }
}

// "/opt/app/libA.so" gives "/opt/app"; a path without a slash gives an empty text. The result is a
// view into path and must not outlive it.
std::string_view DirectoryOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

void WriteTypeLibrary(const TypeLibraryRegistration& typeLibrary, std::string_view modulePath) {
    const std::string libraryId = typeLibrary.libraryId.ToString();
    const std::string versionKey = Path(Path("TypeLib", libraryId), typeLibrary.version);
    WriteString(versionKey, "", typeLibrary.description);
    // The 0 is the language identifier, here the neutral one, and win32 is the platform name under
    // which type libraries are registered.
    WriteString(Path(versionKey, "0\\win32"), "", modulePath);
    WriteString(Path(versionKey, "FLAGS"), "", "0");
    WriteString(Path(versionKey, "HELPDIR"), "", DirectoryOf(modulePath));
    for (const InterfaceRegistration& interface : typeLibrary.interfaces) {
        const std::string interfaceKey = Path("Interface", interface.interfaceId.ToString());
        WriteString(interfaceKey, "", interface.name);
        // Links the interface back to its library; identifier and version together name the
        // version key written above.
        WriteString(Path(interfaceKey, "TypeLib"), "", libraryId);
        WriteString(Path(interfaceKey, "TypeLib"), "Version", typeLibrary.version);
    }
}

void DeleteTypeLibrary(const TypeLibraryRegistration& typeLibrary) {
    const std::string libraryKey = Path("TypeLib", typeLibrary.libraryId.ToString());
    DeleteTree(Path(libraryKey, typeLibrary.version));
    // With versions 1.0 and 1.1 registered, removing 1.0 leaves the library's key in place for
    // 1.1; removing 1.1 as well takes the key away.
    if (KeyExists(libraryKey) &&
        RegistryKey::Open(RegistryHive::kClassesRoot, libraryKey, true).SubKeyNames().empty()) {
        DeleteTree(libraryKey);
    }
    for (const InterfaceRegistration& interface : typeLibrary.interfaces) {
        DeleteTree(Path("Interface", interface.interfaceId.ToString()));
    }
}

// A ProgID names one key directly below the top key: no backslash, nothing empty or huge.
bool IsWellFormedProgId(std::string_view progId) {
    return !progId.empty() && progId.size() <= kMaxProgIdBytes &&
           progId.find('\\') == std::string_view::npos &&
           progId.find('\0') == std::string_view::npos;
}

std::optional<Guid> RegisteredClassId(std::string_view progId) {
    const std::string key(progId);
    // A CLSID text found directly under the ProgID decides the answer, and CurVer is then not
    // read.
    if (std::optional<std::string> classId = ReadString(Path(key, "CLSID"), "")) {
        return Guid::Parse(*classId);
    }
    std::optional<std::string> currentVersion = ReadString(Path(key, "CurVer"), "");
    // The text comes from the registry and is about to become part of a key path; a backslash in
    // it would lead to some deeper key. Just one CurVer step is followed, so entries that name
    // each other cannot cause a loop.
    if (!currentVersion || !IsWellFormedProgId(*currentVersion)) {
        return std::nullopt;
    }
    if (std::optional<std::string> classId = ReadString(Path(*currentVersion, "CLSID"), "")) {
        return Guid::Parse(*classId);
    }
    return std::nullopt;
}

// Runs a change of the registry's entries; a failed change is REGDB_E_WRITEREGDB.
template <class Change>
HRESULT ChangeRegistry(Change change) {
    // Nothing is rolled back: keys written or deleted before the failure stay as they are.
    // Exceptions other than SystemError pass through to the caller.
    try {
        change();
        return S_OK;
    } catch (const SystemError&) {
        return REGDB_E_WRITEREGDB;
    }
}

}  // namespace

HRESULT ClassRegistry::RegisterClass(const ComponentClass& componentClass,
                                     std::string_view modulePath) {
    return ChangeRegistry([&] { WriteClass(componentClass, modulePath); });
}

HRESULT ClassRegistry::UnregisterClass(const ComponentClass& componentClass) {
    return ChangeRegistry([&] {
        if (!componentClass.progId.empty()) {
            DeleteTree(std::string(componentClass.progId));
        }
        if (!componentClass.versionIndependentProgId.empty()) {
            DeleteTree(std::string(componentClass.versionIndependentProgId));
        }
        DeleteTree(ClassKey(componentClass.classId));
    });
}

HRESULT ClassRegistry::RegisterTypeLibrary(const TypeLibraryRegistration& typeLibrary,
                                           std::string_view modulePath) {
    return ChangeRegistry([&] { WriteTypeLibrary(typeLibrary, modulePath); });
}

HRESULT ClassRegistry::UnregisterTypeLibrary(const TypeLibraryRegistration& typeLibrary) {
    return ChangeRegistry([&] { DeleteTypeLibrary(typeLibrary); });
}

HRESULT ClassRegistry::FindClass(std::string_view progId, ClassLocation& location) {
    // Clears what an earlier search left, above all a libraryPath that CreateInstance would
    // otherwise fall back on.
    location = {};
    if (!IsWellFormedProgId(progId)) {
        return CO_E_CLASSSTRING;
    }
    // For a registered class libraryPath stays empty, so CreateInstance depends on the registered
    // server and reports REGDB_E_CLASSNOTREG if there is none.
    if (std::optional<Guid> classId = RegisteredClassId(progId)) {
        location.classId = *classId;
        return S_OK;
    }
    // A ProgID without a dot is used whole, since find then gives npos.
    const std::string library =
        ComponentLibrary::PathBesideProgram(progId.substr(0, progId.find('.')));
    if (!library.empty() && ComponentLibrary::FindClass(library, progId, location.classId)) {
        location.libraryPath = library;
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

HRESULT ClassRegistry::CreateInstance(const ClassLocation& location, Ref<Dispatch>& object) {
    object.Reset();
    // Asked again by class identifier, so a registered server wins over the library beside the
    // program, even when the ProgID itself was not registered.
    std::string server = ServerPath(location.classId);
    if (server.empty()) {
        server = location.libraryPath;
    }
    if (server.empty()) {
        return REGDB_E_CLASSNOTREG;
    }
    return CreateFromLibrary(server, location.classId, object);
}

HRESULT ClassRegistry::CreateFromLibrary(const std::string& path, const Guid& classId,
                                         Ref<Dispatch>& object) {
    Ref<ClassFactory> factory;
    if (HRESULT result = ComponentLibrary::GetClassObject(path, classId, factory); Failed(result)) {
        return result;
    }
    HRESULT result = factory->CreateInstance(object);
    // Success without an object becomes a failure, so that a caller may use the object whenever
    // the result is a success.
    if (Succeeded(result) && !object) {
        return E_UNEXPECTED;
    }
    return result;
}

HRESULT ClassRegistry::CreateInstance(std::string_view progId, Ref<Dispatch>& object) {
    object.Reset();
    ClassLocation location;
    if (HRESULT result = FindClass(progId, location); Failed(result)) {
        return result;
    }
    return CreateInstance(location, object);
}

HRESULT ClassRegistry::CreateInstanceBesideProgram(std::string_view progId, Ref<Dispatch>& object) {
    object.Reset();
    // A malformed ProgID skips the library and falls through to CreateInstance, where FindClass
    // answers CO_E_CLASSSTRING.
    if (IsWellFormedProgId(progId)) {
        const std::string library =
            ComponentLibrary::PathBesideProgram(progId.substr(0, progId.find('.')));
        Guid classId;
        if (!library.empty() && ComponentLibrary::FindClass(library, progId, classId)) {
            // Once the library offers the ProgID its result is final; a failure here does not lead
            // on to the registered class.
            return CreateFromLibrary(library, classId, object);
        }
    }
    return CreateInstance(progId, object);
}

std::string ClassRegistry::ServerPath(const Guid& classId) {
    // A class without an entry and one with an empty entry look the same, and CreateInstance
    // treats both as having no registered server.
    return ReadString(Path(ClassKey(classId), "InprocServer32"), "").value_or(std::string());
}

}  // namespace platform

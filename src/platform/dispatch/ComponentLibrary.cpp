/*
 * Opens shared libraries for one lookup at a time and works out file paths from the running
 * process. GetClassObject and FindClass each open a library by path, resolve one exported symbol
 * by name, take what they need and let the handle close on return. No state is kept between calls,
 * so they can come in any order. ProgramDirectory feeds PathBesideProgram, whose result has the
 * form that the two loading functions take.
 */
#include "platform/dispatch/ComponentLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

#include "platform/dispatch/AsciiCase.h"

namespace platform {
namespace {

// A loaded library. RTLD_NODELETE keeps the code mapped after dlclose, so objects and
// function pointers from the library stay valid; the handle itself is closed at once.
struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

LibraryHandle OpenLibrary(const std::string& path) {
    // RTLD_NOW makes an unresolved function fail here as a null handle instead of at its first
    // call. RTLD_LOCAL keeps the entry points, which have the same names in every component
    // library, from being used to resolve symbols in others.
    return LibraryHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
}

constexpr std::string_view kModuleNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

bool FileExists(const std::string& path) {
    // F_OK asks only whether the path exists; a file that is no loadable library passes here and
    // fails in dlopen, which keeps the two error codes of GetClassObject apart.
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace

HRESULT ComponentLibrary::GetClassObject(const std::string& path, const Guid& classId,
                                         Ref<ClassFactory>& factory) {
    // Emptied first, so that every failure below leaves the caller without a factory.
    factory.Reset();
    if (path.empty() || !FileExists(path)) {
        return CO_E_DLLNOTFOUND;
    }
    LibraryHandle library = OpenLibrary(path);
    if (!library) {
        return CO_E_ERRORINDLL;
    }
    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(dlsym(library.get(), "DllGetClassObject"));
    if (!getClassObject) {
        return CO_E_ERRORINDLL;
    }
    void* object = nullptr;
    HRESULT result = getClassObject(classId, IID_IClassFactory, &object);
    if (Succeeded(result)) {
        // A library that reports success without an object would otherwise give the caller a
        // success code and an empty factory.
        if (!object) {
            return CO_E_ERRORINDLL;
        }
        // Takes over the one reference the entry point handed out. The cast from void* holds
        // because ComponentModule stores the pointer as a ClassFactory*.
        factory = Ref<ClassFactory>::Adopt(static_cast<ClassFactory*>(object));
    }
    return result;
}

bool ComponentLibrary::FindClass(const std::string& path, std::string_view progId, Guid& classId) {
    if (!FileExists(path)) {
        return false;
    }
    LibraryHandle library = OpenLibrary(path);
    if (!library) {
        return false;
    }
    auto getClassList =
        reinterpret_cast<DllGetClassListFunction>(dlsym(library.get(), "DllGetClassList"));
    if (!getClassList) {
        return false;
    }
    size_t count = 0;
    const ComponentClass* classes = getClassList(&count);
    // The first match in map order wins; classId is written only on a match.
    for (size_t i = 0; classes && i < count; ++i) {
        if (EqualsIgnoringAsciiCase(classes[i].progId, progId) ||
            EqualsIgnoringAsciiCase(classes[i].versionIndependentProgId, progId)) {
            classId = classes[i].classId;
            return true;
        }
    }
    return false;
}

std::string ComponentLibrary::ModulePath(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) {
        return {};
    }
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) {
        return info.dli_fname;
    }
    return resolved;
}

std::string ComponentLibrary::ProgramDirectory() {
    char path[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // "/opt/app/frelk" gives "/opt/app"; for "/frelk" the substring would be empty, which callers
    // read as unknown, hence "/".
    return slash == 0 ? std::string("/") : program.substr(0, slash);
}

std::string ComponentLibrary::PathBesideProgram(std::string_view moduleName) {
    // The name may come from a script: only a plain file name part is accepted, so that
    // no path can lead outside the program's directory.
    const bool plainName =
        !moduleName.empty() &&
        moduleName.find_first_not_of(kModuleNameCharacters) == std::string_view::npos;
    std::string directory = ProgramDirectory();
    if (directory.empty() || !plainName) {
        return {};
    }
    return directory + "/lib" + std::string(moduleName) + ".so";
}

}  // namespace platform

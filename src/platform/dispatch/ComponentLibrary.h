#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/ComponentClass.h"
#include "platform/dispatch/Guid.h"
#include "platform/dispatch/Ref.h"
#include "platform/dispatch/Result.h"

namespace platform {

// Entry points every component library exports with C linkage (see ComponentModule.h).
using DllGetClassObjectFunction = HRESULT (*)(const Guid& classId, const Guid& interfaceId,
                                              void** object);
using DllGetClassListFunction = const ComponentClass* (*)(size_t* count);

// Loads component libraries with dlopen and reaches their entry points. A library once
// loaded stays loaded for the life of the process, so that no object can outlive its code.
class ComponentLibrary {
public:
    // The class object of `classId` from the library at `path`. Failures: CO_E_DLLNOTFOUND
    // (no such file), CO_E_ERRORINDLL (not loadable, or without DllGetClassObject), or the
    // library's own result.
    static HRESULT GetClassObject(const std::string& path, const Guid& classId,
                                  Ref<ClassFactory>& factory);

    // Looks `progId` (or a version-independent ProgID) up in the object map of the library
    // at `path`, without regard to ASCII case. False when the library cannot be loaded, has
    // no class list or no such class.
    static bool FindClass(const std::string& path, std::string_view progId, Guid& classId);

    // The absolute path of the loaded file (program or library) that contains `address`;
    // empty when there is none.
    static std::string ModulePath(const void* address);

    // The directory of the running program, from /proc/self/exe; empty when unknown.
    static std::string ProgramDirectory();

    // The file a component library named `moduleName` has beside the running program:
    // "lib" + moduleName + ".so" in ProgramDirectory(). Empty unless the name consists of
    // letters, digits, '_' and '-' only.
    static std::string PathBesideProgram(std::string_view moduleName);
};

}  // namespace platform

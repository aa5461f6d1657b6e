#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dispatch/ComponentClass.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "platform/dispatch/Guid.h"
#include "platform/dispatch/Result.h"

namespace platform {

// The module object of a component library: its object map, its type library and its lock
// count. The library's entry points (FRELK_COMPONENT_ENTRY_POINTS below) hand their calls
// to it. One static instance per library.
class ComponentModule {
public:
    ComponentModule() = default;
    ComponentModule(const ComponentModule&) = delete;
    ComponentModule& operator=(const ComponentModule&) = delete;

    // Takes the object map and the type library (null for none); both must outlive the
    // module. Until then the module offers no class.
    void Init(std::span<const ComponentClass> classes,
              const TypeLibraryRegistration* typeLibrary = nullptr);
    void Term();

    std::span<const ComponentClass> Classes() const { return classes; }

    // Every live instance and every LockServer(true) holds one lock.
    void Lock() { locks.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { locks.fetch_sub(1, std::memory_order_acq_rel); }
    int32_t LockCount() const { return locks.load(std::memory_order_acquire); }

    // Holds a lock on the module for its own lifetime; a member of each instance.
    class ObjectLock {
    public:
        explicit ObjectLock(ComponentModule& module) : module(module) { module.Lock(); }
        ~ObjectLock() { module.Unlock(); }
        ObjectLock(const ObjectLock&) = delete;
        ObjectLock& operator=(const ObjectLock&) = delete;

    private:
        ComponentModule& module;
    };

    // The class object for `classId`; `interfaceId` must be IID_IClassFactory or
    // IID_IUnknown (E_NOINTERFACE otherwise). On success `*object` is a ClassFactory* that
    // carries one reference, which the caller owns and must release.
    HRESULT GetClassObject(const Guid& classId, const Guid& interfaceId, void** object);

    // Writes the registry entries of every class and of the type library, the server being
    // the library at `modulePath`. REGDB_E_WRITEREGDB when the registry refuses a write.
    HRESULT RegisterServer(std::string_view modulePath);
    // Removes what RegisterServer wrote.
    HRESULT UnregisterServer();

    // S_OK when no lock is held, else S_FALSE.
    HRESULT CanUnloadNow() const { return LockCount() == 0 ? S_OK : S_FALSE; }

private:
    std::span<const ComponentClass> classes;
    const TypeLibraryRegistration* typeLibrary = nullptr;
    std::atomic<int32_t> locks{0};
};

}  // namespace platform

// Defines the entry points of a component library for its module object `module`: the
// four of every in-process server (DllCanUnloadNow, DllGetClassObject, DllRegisterServer,
// DllUnregisterServer) and DllGetClassList, through which the class registry finds a class
// by its ProgID in a library that was never registered. Use once per library, at namespace
// scope.
#define FRELK_COMPONENT_ENTRY_POINTS(module)                                                    \
    extern "C" __attribute__((visibility("default"))) platform::HRESULT DllCanUnloadNow() {     \
        return (module).CanUnloadNow();                                                         \
    }                                                                                           \
    extern "C" __attribute__((visibility("default"))) platform::HRESULT DllGetClassObject(      \
        const platform::Guid& classId, const platform::Guid& interfaceId, void** object) {      \
        return (module).GetClassObject(classId, interfaceId, object);                           \
    }                                                                                           \
    extern "C" __attribute__((visibility("default"))) platform::HRESULT DllRegisterServer() {   \
        return (module).RegisterServer(platform::ComponentLibrary::ModulePath(                  \
            reinterpret_cast<const void*>(&DllRegisterServer)));                                \
    }                                                                                           \
    extern "C" __attribute__((visibility("default"))) platform::HRESULT DllUnregisterServer() { \
        return (module).UnregisterServer();                                                     \
    }                                                                                           \
    extern "C" __attribute__((visibility("default"))) const platform::ComponentClass*           \
    DllGetClassList(size_t* count) {                                                            \
        *count = (module).Classes().size();                                                     \
        return (module).Classes().data();                                                       \
    }

/*
 * Implements a component library's entry points over an object map that Init supplies.
 * GetClassObject searches the map and hands out a factory bound to the matching entry, and that
 * factory calls the entry's creation function. RegisterServer and UnregisterServer walk the same
 * map and pass each entry to ClassRegistry, then do the same for the type library if there is one.
 */
#include "platform/dispatch/ComponentModule.h"

#include <exception>
#include <new>

#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/ClassRegistry.h"

namespace platform {
namespace {

// Keeps references to the module and the map entry, not copies, so both must outlive the factory.
// The factory takes no module lock by itself; LockServer does so on request.
class ModuleClassFactory final : public ClassFactory {
public:
    ModuleClassFactory(ComponentModule& module, const ComponentClass& componentClass)
        : module(module), componentClass(componentClass) {}

    HRESULT CreateInstance(Ref<Dispatch>& object) override {
        object.Reset();
        if (!componentClass.createInstance) {
            return CLASS_E_CLASSNOTAVAILABLE;
        }
        // No C++ exception may leave the library through its entry points.
        try {
            return componentClass.createInstance(object);
        } catch (const std::bad_alloc&) {
            // Caught ahead of std::exception, its base class, which would turn it into E_FAIL.
            return E_OUTOFMEMORY;
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }

    HRESULT LockServer(bool lock) override {
        if (lock) {
            module.Lock();
        } else {
            module.Unlock();
        }
        return S_OK;
    }

private:
    ComponentModule& module;
    const ComponentClass& componentClass;
};

}  // namespace

void ComponentModule::Init(std::span<const ComponentClass> classes,
                           const TypeLibraryRegistration* typeLibrary) {
    this->classes = classes;
    this->typeLibrary = typeLibrary;
}

void ComponentModule::Term() {
    // Drops the map but leaves the lock count alone; later class lookups end in
    // CLASS_E_CLASSNOTAVAILABLE.
    classes = {};
    typeLibrary = nullptr;
}

HRESULT ComponentModule::GetClassObject(const Guid& classId, const Guid& interfaceId,
                                        void** object) {
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    // Checked before the class, so a wrong interface gives E_NOINTERFACE even for an unknown
    // class.
    if (interfaceId != IID_IClassFactory && interfaceId != IID_IUnknown) {
        return E_NOINTERFACE;
    }
    for (const ComponentClass& componentClass : classes) {
        // Each call makes a new factory. It is cast to ClassFactory* before it becomes void*,
        // since the receiver casts back to exactly that type.
        if (componentClass.classId == classId) {
            *object = static_cast<ClassFactory*>(
                MakeRef<ModuleClassFactory>(*this, componentClass).Detach());
            return S_OK;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComponentModule::RegisterServer(std::string_view modulePath) {
    if (modulePath.empty()) {
        return E_FAIL;
    }
    for (const ComponentClass& componentClass : classes) {
        if (HRESULT result = ClassRegistry::RegisterClass(componentClass, modulePath);
            Failed(result)) {
            return result;
        }
    }
    // Reached only when every class was written; the first failure above ends the registration
    // with its own result.
    return typeLibrary ? ClassRegistry::RegisterTypeLibrary(*typeLibrary, modulePath) : S_OK;
}

HRESULT ComponentModule::UnregisterServer() {
    for (const ComponentClass& componentClass : classes) {
        if (HRESULT result = ClassRegistry::UnregisterClass(componentClass); Failed(result)) {
            return result;
        }
    }
    return typeLibrary ? ClassRegistry::UnregisterTypeLibrary(*typeLibrary) : S_OK;
}

}  // namespace platform

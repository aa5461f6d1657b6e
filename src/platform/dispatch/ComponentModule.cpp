#include "platform/dispatch/ComponentModule.h"

#include <exception>
#include <new>

#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/ClassRegistry.h"

namespace platform {
namespace {

class ModuleClassFactory final : public ClassFactory {
public:
    ModuleClassFactory(ComponentModule& module, const ComponentClass& componentClass)
        : module_(module), componentClass_(componentClass) {}

    HRESULT CreateInstance(Ref<Dispatch>& object) override {
        object.Reset();
        if (!componentClass_.createInstance) {
            return CLASS_E_CLASSNOTAVAILABLE;
        }
        // No C++ exception may leave the library through its entry points.
        try {
            return componentClass_.createInstance(object);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }

    HRESULT LockServer(bool lock) override {
        if (lock) {
            module_.Lock();
        } else {
            module_.Unlock();
        }
        return S_OK;
    }

private:
    ComponentModule& module_;
    const ComponentClass& componentClass_;
};

}  // namespace

void ComponentModule::Init(std::span<const ComponentClass> classes,
                           const TypeLibraryRegistration* typeLibrary) {
    classes_ = classes;
    typeLibrary_ = typeLibrary;
}

void ComponentModule::Term() {
    classes_ = {};
    typeLibrary_ = nullptr;
}

HRESULT ComponentModule::GetClassObject(const Guid& classId, const Guid& interfaceId,
                                        void** object) {
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    if (interfaceId != IID_IClassFactory && interfaceId != IID_IUnknown) {
        return E_NOINTERFACE;
    }
    for (const ComponentClass& componentClass : classes_) {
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
    for (const ComponentClass& componentClass : classes_) {
        if (HRESULT result = ClassRegistry::RegisterClass(componentClass, modulePath);
            Failed(result)) {
            return result;
        }
    }
    return typeLibrary_ ? ClassRegistry::RegisterTypeLibrary(*typeLibrary_, modulePath) : S_OK;
}

HRESULT ComponentModule::UnregisterServer() {
    for (const ComponentClass& componentClass : classes_) {
        if (HRESULT result = ClassRegistry::UnregisterClass(componentClass); Failed(result)) {
            return result;
        }
    }
    return typeLibrary_ ? ClassRegistry::UnregisterTypeLibrary(*typeLibrary_) : S_OK;
}

}  // namespace platform

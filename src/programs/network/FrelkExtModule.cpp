// The control module libFrelkExt.so: serves class FrelkExtCtl ("FrelkExt.1") to containers.
#include "platform/dispatch/ComponentModule.h"
#include "programs/network/FrelkExtCtl.h"

namespace {

platform::ComponentModule module;

platform::HRESULT CreateControl(platform::Ref<platform::Dispatch>& object) {
    object = platform::MakeRef<FrelkExtCtl>(module);
    return platform::S_OK;
}

const platform::ComponentClass objectMap[] = {FrelkExtCtl::ObjectMapEntry(&CreateControl)};

// Offers the class when the library is loaded and withdraws it when it is unloaded.
struct Attachment {
    Attachment() { module.Init(objectMap, &FrelkExtCtl::TypeLibrary()); }
    ~Attachment() { module.Term(); }
} attachment;

}  // namespace

FRELK_COMPONENT_ENTRY_POINTS(module)

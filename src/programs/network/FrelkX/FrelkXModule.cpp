// The component library of the FrelkX control, created by its ProgIDs "FrelkX.1" and "FrelkX";
// found beside the programs without registration.
#include "platform/dispatch/ComponentModule.h"
#include "programs/network/FrelkX/CFrelkCtl.h"

namespace {

using namespace platform;

ComponentModule module;

// {6A1E53C1-4F0B-4C52-9E51-2D7C0B8E4F31}
constexpr Guid kFrelkCtlClassId{
    0x6A1E53C1, 0x4F0B, 0x4C52, {0x9E, 0x51, 0x2D, 0x7C, 0x0B, 0x8E, 0x4F, 0x31}};

HRESULT CreateFrelkCtl(Ref<Dispatch>& object) {
    object = MakeRef<CFrelkCtl>(module);
    return S_OK;
}

const ComponentClass kClasses[] = {{kFrelkCtlClassId, "FrelkX Class", CFrelkCtl::kProgId,
                                    CFrelkCtl::kVersionIndependentProgId, "Apartment", std::nullopt,
                                    &CreateFrelkCtl}};

struct ModuleStart {
    ModuleStart() { module.Init(kClasses); }
} moduleStart;

}  // namespace

FRELK_COMPONENT_ENTRY_POINTS(module)

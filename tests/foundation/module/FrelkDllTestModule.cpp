// The engine module's glue around a small stand-in engine class, so that the registration,
// the entry points and the control base can be tested before the engine exists.
#include "foundation/CFrelkDllApp.h"
#include "foundation/FrelkControl.h"
#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/DispatchObject.h"

namespace {

using namespace platform;

ComponentModule module;

class StandInEngine final : public DispatchObject<StandInEngine, FrelkControl> {
public:
    StandInEngine() : DispatchObject(module) {}

    static const DispatchTable<StandInEngine>& Members() {
        static const DispatchTable<StandInEngine> table(
            "FrelkDll.Frelk.1",
            {{"FrelkVersion", 2, DISPATCH_PROPERTYGET, 0, &StandInEngine::FrelkVersion}});
        return table;
    }

private:
    HRESULT FrelkVersion(DispatchCall& call) {
        call.SetResult("4.4");
        return S_OK;
    }
};

HRESULT CreateEngine(Ref<Dispatch>& object) {
    object = MakeRef<StandInEngine>();
    return S_OK;
}

const ComponentClass objectMap[] = {FrelkControl::ObjectMapEntry(&CreateEngine)};
CFrelkDllApp theApp(module, objectMap);

struct Attachment {
    Attachment() { theApp.InitInstance(); }
    ~Attachment() { theApp.ExitInstance(); }
} attachment;

}  // namespace

FRELK_COMPONENT_ENTRY_POINTS(module)

// The engine module libFrelkDll.so: serves class Frelk ("FrelkDll.Frelk") to every host.
#include "engine/Frelk.h"
#include "foundation/CFrelkDllApp.h"
#include "foundation/FrelkControl.h"
#include "platform/dispatch/ComponentModule.h"
#include "platform/process/BrokenPipeSignal.h"

namespace {

platform::ComponentModule module;

platform::HRESULT CreateEngine(platform::Ref<platform::Dispatch>& object) {
    object = platform::MakeRef<Frelk>(module);
    return platform::S_OK;
}

const platform::ComponentClass objectMap[] = {FrelkControl::ObjectMapEntry(&CreateEngine)};
CFrelkDllApp theApp(module, objectMap);

// Starts the application when the library is loaded and ends it when it is unloaded. A host
// that does not ignore SIGPIPE itself gets it ignored, so that a script's write to a pipe whose
// reader has gone fails as a statement instead of ending the host.
struct Attachment {
    Attachment() {
        platform::IgnoreBrokenPipeSignal();
        theApp.InitInstance();
    }
    ~Attachment() { theApp.ExitInstance(); }
} attachment;

}  // namespace

FRELK_COMPONENT_ENTRY_POINTS(module)

// The functions that read the run's own options.
#include "engine/EngineApp.h"
#include "engine/ProgramEnvironment.h"
#include "language/Actions.h"

// INCLUDEDIR: the include directory of the run (the -g option), which #INCLUDE puts before
// include file names without a directory.
void IncludedirAction::Perform(ActionEnvironment& environment) {
    PushText(ProgramEnvironment::Of(environment).GetApplication().GetIncludeDirectory().GetText());
}

// Linked into every program of the system (see the top-level CMakeLists.txt): what each program
// sets up before its main runs.
#include "platform/process/BrokenPipeSignal.h"

namespace {

// A write to a pipe or socket whose reader has gone fails as a write; it never ends the program.
const bool brokenPipesIgnored = [] {
    platform::IgnoreBrokenPipeSignal();
    return true;
}();

}  // namespace

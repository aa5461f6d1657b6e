// LOG: writes a line to the run's output with its message type.
#include "engine/EngineApp.h"
#include "engine/Language.h"
#include "engine/OutputTarget.h"
#include "engine/ProgramEnvironment.h"
#include "language/Actions.h"

namespace {

// The option flags of LOG.
constexpr int32_t kPopupFlag = 18;
constexpr int32_t kSuccessFlag = 19;
constexpr int32_t kNoteFlag = 20;
constexpr int32_t kErrorFlag = 21;

constexpr int32_t kPlainLine = 0;
constexpr int32_t kNoteLine = 1;
constexpr int32_t kSuccessLine = 2;
constexpr int32_t kErrorLine = 3;

}  // namespace

// The message box of POPUP needs the windows of the desktop statements, which this build does
// not have: the option is taken and the line is written as without it.
void LogAction::Perform(ProgramEnvironment& environment) {
    auto& flags = environment.optionFlags;
    flags[kPopupFlag].Take();
    const bool success = flags[kSuccessFlag].Take() != 0;
    const bool note = flags[kNoteFlag].Take() != 0;
    const bool error = flags[kErrorFlag].Take() != 0;
    TextString text;
    PopText(text);

    int32_t type = kPlainLine;
    if (error) {
        type = kErrorLine;
    } else if (success) {
        type = kSuccessLine;
    } else if (note) {
        type = kNoteLine;
    }
    OutputTarget& output = Language::RunOf(*this).GetOutput();
    output.SetMessageType(type);
    output << text.GetText() << "\n";
    output.Flush();
}

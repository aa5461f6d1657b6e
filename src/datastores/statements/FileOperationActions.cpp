// The file operation statements.
#include "language/Actions.h"

// LOG text [POPUP] [SUCCESS] [NOTE] [ERROR]: writes a line to the run's output with its message
// type. The message box of POPUP needs the windows of the desktop statements, which this build
// does not have: the option is taken and the line is written as without it.
void LogAction::Perform(ActionEnvironment& environment) {
    auto& flags = environment.optionFlags;
    flags[OptionIndex::LogPopupAction].Take();
    const bool success = flags[OptionIndex::LogSuccessAction].Take() != 0;
    const bool note = flags[OptionIndex::LogNoteAction].Take() != 0;
    const bool error = flags[OptionIndex::LogErrorAction].Take() != 0;
    TextString text;
    PopText(text);

    int32_t type = ActionEnvironment::kPlainLine;
    if (error) {
        type = ActionEnvironment::kErrorLine;
    } else if (success) {
        type = ActionEnvironment::kSuccessLine;
    } else if (note) {
        type = ActionEnvironment::kNoteLine;
    }
    environment.WriteOutputLine(type, text);
}

// The INPUT statements: they collect texts, edit fields, flags and choices in the run's input
// window, which INPUT NOW asks for all at once. A cancelled dialog sets the INPUT CANCEL
// variable or, without one, stops the program.
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "system/input/InputWindow.h"

namespace {

InputWindow& WindowOf(ActionEnvironment& environment) {
    return environment.Family<InputWindow>();
}

}  // namespace

// INPUT TITLE text
void InputTitleAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    WindowOf(environment).SetTitle(text.GetText());
}

// INPUT HELP text
void InputHelpAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    WindowOf(environment).SetHelpText(text.GetText());
}

// INPUT TEXT text
void InputTextAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    WindowOf(environment).AddText(text.GetText());
}

// INPUT CANCEL name
void InputCancelAction::Perform(ActionEnvironment& environment) {
    WindowOf(environment).SetCancelVariable(PopReference());
}

// INPUT EDIT name prompt [NUMBER | PASSWORD | FILE [SUFFIX s ...] | LINES n]
void InputEditAction::Perform(ActionEnvironment& environment) {
    const bool number = environment.TakeFlag(OptionIndex::InputEditNumberAction);
    const bool password = environment.TakeFlag(OptionIndex::InputEditPasswordAction);
    const bool file = environment.TakeFlag(OptionIndex::InputEditFileAction);
    const TextString suffix = environment.TakeText(OptionIndex::InputEditFileSuffixAction);
    // Below 2 lines (none given included) the field is a line edit; a LINES that is not one
    // whole number stops the program.
    OptionNumbers numbers;
    const int32_t lines =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::InputSelectLinesAction), "LINES");
    TextString prompt;
    PopText(prompt);
    ScriptVariable* variable = PopReference();
    if (StoppedByRefusal(numbers)) {
        return;
    }
    WindowOf(environment)
        .AddField(variable, prompt.GetText(), file, suffix.GetText(), number, password, lines > 1,
                  lines);
}

// INPUT FLAG name prompt
void InputFlagAction::Perform(ActionEnvironment& environment) {
    TextString prompt;
    PopText(prompt);
    WindowOf(environment).AddFlag(PopReference(), prompt.GetText());
}

// INPUT SELECT name prompt FROM list [COMBO | RADIO | LIST [MANY | LINES n ...]] [ALWAYS]
void InputSelectAction::Perform(ActionEnvironment& environment) {
    const bool combo = environment.TakeFlag(OptionIndex::InputSelectComboAction);
    const bool radio = environment.TakeFlag(OptionIndex::InputSelectRadioAction);
    const bool list = environment.TakeFlag(OptionIndex::InputSelectListAction);
    const bool many = environment.TakeFlag(OptionIndex::InputSelectManyAction);
    environment.TakeText(OptionIndex::InputSelectLinesAction);
    ScriptVariable* source = PopReference();
    TextString prompt;
    PopText(prompt);
    ScriptVariable* target = PopReference();
    WindowOf(environment).AddSelect(target, prompt.GetText(), source, combo, list, radio, many);
}

// INPUT NOW
void InputNowAction::Perform(ActionEnvironment& environment) {
    InputWindow& window = WindowOf(environment);
    const bool confirmed = window.Show();
    if (ScriptVariable* cancel = window.GetCancelVariable()) {
        cancel->SetBool(!confirmed);
    } else if (!confirmed) {
        StopProgramWithError("Program cancelled by user");
    }
}

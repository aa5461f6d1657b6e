// CLIPBOARD READ, WRITE and CLEAR, on the text clipboard of the desktop. When the clipboard
// cannot be reached, or its display is lost meanwhile, the program is asked to stop with the
// reason, and the variable read into keeps its lines.
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "system/ClipboardAccess.h"

namespace {

// False, with the program asked to stop, when the clipboard could not be reached.
bool Reached(Action& action, const ClipboardAccess& clipboard) {
    if (clipboard.HasError()) {
        action.StopProgramWithError(clipboard.GetErrorText().GetText());
        return false;
    }
    return true;
}

}  // namespace

// CLIPBOARD READ var: one value line per line of the clipboard's text.
void ClipboardReadAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* variable = PopReference();
    ClipboardAccess clipboard(environment.ShowOwner());
    if (!Reached(*this, clipboard)) {
        return;
    }
    const std::vector<TextString> lines = clipboard.ReadLines();
    if (!Reached(*this, clipboard)) {
        return;
    }
    variable->Clear();
    for (const TextString& line : lines) {
        variable->AppendLine(line);
    }
}

// CLIPBOARD WRITE LIST(var): the variable's lines replace the clipboard's text.
void ClipboardWriteVarAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* variable = PopReference();
    ClipboardAccess clipboard(environment.ShowOwner());
    if (!Reached(*this, clipboard)) {
        return;
    }
    const LinkedList& lines = variable->GetLines();
    for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
        clipboard.AddLine(static_cast<const TextLine*>(line)->GetText());
    }
    clipboard.Write();
    Reached(*this, clipboard);
}

// CLIPBOARD WRITE text
void ClipboardWriteExpAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    ClipboardAccess clipboard(environment.ShowOwner());
    if (Reached(*this, clipboard)) {
        clipboard.AddLine(text);
        clipboard.Write();
        Reached(*this, clipboard);
    }
}

void ClipboardClearAction::Perform(ActionEnvironment& environment) {
    ClipboardAccess clipboard(environment.ShowOwner());
    if (Reached(*this, clipboard)) {
        clipboard.Empty();
        Reached(*this, clipboard);
    }
}

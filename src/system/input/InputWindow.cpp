/*
 * Collects INPUT items and, when shown, asks for all of them in the order they were added. In
 * windows mode it builds an object editor dialog whose controls reach the variables through a
 * value store; otherwise each item calls back into the console helpers, which wrap text and read
 * answers. Showing empties the collection and restores the default title, so the next INPUT starts
 * anew. Only the dialog can report that the user did not confirm.
 */
#include "system/input/InputWindow.h"

#include "foundation/DebugTracer.h"
#include "foundation/TextString.h"
#include "language/ActionEnvironment.h"
#include "system/editor/EditorAction.h"
#include "system/editor/EditorControl.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/ObjectEditor.h"
#include "system/input/InputItem.h"
#include "system/input/InputValueStore.h"

namespace {

constexpr size_t kConsoleWidth = 72;
constexpr int32_t kDialogWidth = 100;
constexpr int32_t kDialogLines = 10;
constexpr int32_t kLabelPercent = 33;
constexpr int32_t kButtonColumnWidth = 25;

// A segment of four columns of a quarter each.
void AddButtonRow(EditorFrame& frame) {
    frame.AddSegment(kLabelPercent);
    // Three widths of 25 are enough, as the fourth column is left with the remaining 25 of 100.
    for (int column = 0; column < 3; ++column) {
        frame.SetColumnWidth(kButtonColumnWidth);
    }
}

}  // namespace

InputWindow::InputWindow(ActionEnvironment& environment) : environment(environment) {}

InputWindow::~InputWindow() = default;

void InputWindow::AddText(const char* text) {
    items.push_back(std::make_unique<InputTextItem>(text));
}

void InputWindow::AddField(ScriptVariable* variable, const char* prompt, bool file,
                           const char* suffix, bool number, bool password, bool multiLine,
                           int32_t lines) {
    FRELK_TRACE(DebugTracer::kEngineRun, "InputWindow", "AddField(%s,%ld,%ld)", prompt,
                static_cast<long>(multiLine), static_cast<long>(lines));
    // Kind is filled by position, so the flags must follow the order of its members; swapping two
    // of them would still compile. The same holds for AddSelect.
    items.push_back(std::make_unique<InputEditItem>(
        variable, prompt, suffix, InputEditItem::Kind{file, number, password, multiLine}, lines));
}

void InputWindow::AddFlag(ScriptVariable* variable, const char* prompt) {
    items.push_back(std::make_unique<InputFlagItem>(variable, prompt));
}

void InputWindow::AddSelect(ScriptVariable* target, const char* prompt, ScriptVariable* source,
                            bool combo, bool list, bool radio, bool many) {
    items.push_back(std::make_unique<InputSelectItem>(
        target, prompt, source, InputSelectItem::Kind{combo, list, radio, many}));
}

bool InputWindow::Show() {
    // With nothing collected there is nothing to refuse, so this counts as confirmed and no title
    // is written.
    if (items.empty()) {
        return true;
    }
    bool confirmed = true;
    if (environment.IsWindowsMode()) {
        confirmed = RunDialog();
    } else {
        WrapToConsole(title);
        for (const auto& item : items) {
            // In background mode no variable is touched, and the result stays true.
            if (environment.IsBackgroundMode()) {
                environment.WriteOutputLine(
                    ActionEnvironment::kPlainLine,
                    TextString(
                        ("Warning: Program Variable used before set: " + item->Name()).c_str()));
            } else {
                item->AskOnConsole(*this);
            }
        }
    }
    // Title and help text belong to one showing only; the font and the cancel variable are kept.
    items.clear();
    title = kDefaultTitle;
    helpText.clear();
    return confirmed;
}

bool InputWindow::RunDialog() {
    // Both stores are declared before the editor and so are destroyed after it, since controls
    // keep a pointer to the store they take their choices from.
    InputValueStore values;
    InputValueStore helpValues;
    ObjectEditor editor(environment.ShowOwner(), kDialogWidth, kDialogLines, fontName, fontSize);
    EditorFrame& main = editor.AddFrame(title, kLabelPercent);
    AddButtonRow(main);
    for (const auto& item : items) {
        item->AddToDialog(main, values);
    }
    DialogOkAction ok;
    DialogCancelAction cancel;
    main.AddButton(2, 2, "OK", editor::kDefault).action = &ok;
    main.AddButton(2, 3, "Cancel", 0).action = &cancel;
    // The help frame is added even without a help text, because showHelp needs a target; it only
    // becomes reachable through the Help button below.
    EditorFrame& help = editor.AddFrame(title + " - Help", kLabelPercent);
    DialogReturnAction back;
    GotoAction showHelp(GotoAction::Target::Object, &helpValues, true);
    showHelp.SetFrame(&help);
    if (!helpText.empty()) {
        AddButtonRow(help);
        help.AddText(1, 1, helpText.c_str(), 0);
        help.AddSpace(1, 1, 10);
        help.AddButton(2, 4, "Return", editor::kDefault).action = &back;
        main.AddButton(2, 4, "Help", 0).action = &showHelp;
    }
    try {
        const bool confirmed = editor.Run(main, values);
        editor.TellFailure(environment);
        // An editor that throws is treated like a dialog that was not confirmed.
        return confirmed;
    } catch (const ObjectEditorException&) {
        return false;
    }
}

// Cuts one line per pass from the front of the text. For 100 characters without line breaks whose
// last blank within reach is at index 70, it writes 70 characters, drops the blank and goes on
// with the remaining 29; without a blank it writes 72 and goes on with 28.
void InputWindow::WrapToConsole(const std::string& text) {
    TextString resolved(text.c_str());
    // Sequences are resolved before the splitting, so that line breaks they produce are honoured
    // and the width counts the characters really written.
    resolved.Unescape(true);
    std::string rest(resolved.GetView());
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        // Skips the line break itself. When none was found this wraps round to 0, but the branch
        // below then sets it anew. Every pass removes at least one character, so the loop ends.
        size_t next = end + 1;
        if (end == std::string::npos || end > kConsoleWidth) {
            if (rest.size() <= kConsoleWidth) {
                end = rest.size();
                next = end;
            } else {
                // The search starts at index 71, the last column of a full line.
                const size_t blank = rest.rfind(' ', kConsoleWidth - 1);
                end = blank == std::string::npos ? kConsoleWidth : blank;
                next = blank == std::string::npos ? end : end + 1;
            }
        }
        environment.WriteOutputLine(ActionEnvironment::kPlainLine,
                                    TextString(rest.substr(0, end).c_str()));
        rest.erase(0, next);
    }
}

bool InputWindow::AskOnConsole(const std::string& prompt, std::string& value, bool hidden) {
    TextString question(prompt.c_str());
    question.Trim();
    // The default is put in before the last character is looked at, so that test has a text to
    // work on.
    if (question.IsEmpty()) {
        question = "Enter value";
    }
    if (question.GetLastChar() == ':') {
        question.DeleteRight(1);
        question.Trim();
    }
    // The preset is shown in brackets: the prompt "Name:" with the value "Bob" asks "Name (Bob):
    // ", and without a value it asks "Name: ".
    if (!value.empty()) {
        question.Append(" (");
        question.Append(value.c_str());
        question.Append(")");
    }
    question.Append(": ");
    TextString answer;
    environment.ReadConsoleLine(question.GetText(), answer, hidden);
    if (answer.IsEmpty()) {
        return false;
    }
    value = answer.GetText();
    return true;
}

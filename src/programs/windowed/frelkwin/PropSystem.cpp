/*
 * Lays out the log window, trace and editor settings and copies them between the controls and a
 * PreferenceValues. Fill writes each field into its control, and Take reads them back, integers
 * first. Because two fields are integers typed as text, Take can refuse, and the caller must then
 * drop what it passed in.
 */
#include "programs/windowed/frelkwin/PropSystem.h"

#include <QCheckBox>
#include <QLineEdit>

PropSystem::PropSystem(FrelkWinPrompts& prompts, QWidget* parent)
    : PreferencePage("System", prompts, parent) {
    maxLogLines = AddIntegerEdit("MaxLogLines", "Max number of log lines:");
    clearView = AddCheckBox("ClearView", "Clear log window before a script is executed");
    noLogView = AddCheckBox("NoLogView", "Do not display log lines in log window");
    timestamp = AddCheckBox("Timestamp", "Add timestamp to lines shown in the log window");
    startEmpty =
        AddCheckBox("StartEmpty", "Do not display an empty script window at program startup");
    fontname = AddEdit("Fontname", "Log window font:");
    fontSize = AddIntegerEdit("FontSize", "Log window font size:");
    traceFilename = AddBrowsedEdit(
        "TraceFilename", "System trace output file (or empty if no trace generated):",
        {false, {}, "trc", "Trace files", "All files", "Enter trace output file name"});
    // BuildRunCommandLine uses the flags only when a trace file is named.
    traceFlags = AddEdit("TraceFlags", "System trace activation flags:");
    AddNote("(Trace flags must be 8 hexadecimal characters, like FFFFFFFF)");
    // The leading false asks for an open dialog, so the button offers existing files only; a name
    // can still be typed into the edit.
    editor = AddBrowsedEdit(
        "Editor", "Script editor program name:",
        {false, {}, "exe", "EXE files", "All files", "Enter script editor program name"});
}

void PropSystem::Fill(const PreferenceValues& values) {
    SetInteger(maxLogLines, values.maxLogLines);
    clearView->setChecked(values.clearView);
    noLogView->setChecked(values.noLogView);
    timestamp->setChecked(values.timestamp);
    startEmpty->setChecked(values.startEmpty);
    SetText(fontname, values.fontname);
    SetInteger(fontSize, values.fontSize);
    SetText(traceFilename, values.traceFilename);
    SetText(traceFlags, values.traceFlags);
    SetText(editor, values.editor);
}

bool PropSystem::Take(PreferenceValues& values) const {
    // The edits are read in turn, so with "500" lines and an empty font size maxLogLines is
    // already 500 when this returns false.
    if (!TakeInteger(maxLogLines, values.maxLogLines) || !TakeInteger(fontSize, values.fontSize)) {
        return false;
    }
    // Reached only when both integers were read; nothing below can fail.
    values.clearView = clearView->isChecked();
    values.noLogView = noLogView->isChecked();
    values.timestamp = timestamp->isChecked();
    values.startEmpty = startEmpty->isChecked();
    values.fontname = TextOf(fontname);
    values.traceFilename = TextOf(traceFilename);
    values.traceFlags = TextOf(traceFlags);
    values.editor = TextOf(editor);
    return true;
}

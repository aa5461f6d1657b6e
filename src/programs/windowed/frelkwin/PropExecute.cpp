/*
 * Lays out the execution settings and copies them between the controls and a PreferenceValues.
 * Fill and Take mirror each other field by field, so a new setting needs a control in the
 * constructor and a line in both. Fields that belong to the other page are left untouched.
 */
#include "programs/windowed/frelkwin/PropExecute.h"

#include <QCheckBox>
#include <QLineEdit>

PropExecute::PropExecute(FrelkWinPrompts& prompts, QWidget* parent)
    : PreferencePage("Execution", prompts, parent) {
    silentMode = AddCheckBox("SilentMode", "Do not write anything to the log");
    noHeaders = AddCheckBox("NoHeaders", "Do not write system start and stop mesasges to the log");
    // BuildRunCommandLine passes the log file on only when this box is checked and the file name
    // is not empty.
    enableLogging = AddCheckBox("EnableLogging",
                                "Write all log lines to the file specified below (Enable logging)");
    clearLog = AddCheckBox("ClearLog", "Clear the log file each time a new script is started");
    noExecute = AddCheckBox("NoExecute", "Do not execute scripts during loading");
    startCommand = AddEdit("StartCommand", "Initial command line statements:");
    includeDirectory =
        AddBrowsedEdit("IncludeDirectory", "Top level directory for #include commands",
                       {true, {}, {}, {}, "All files", "Enter include directory"});
    // The leading true asks for a save dialog, so a log file that does not exist yet can be named;
    // "run" becomes "run.log".
    logFilename = AddBrowsedEdit(
        "LogFilename", "Save log lines in this file if logging to a file is enabled:",
        {true, {}, "log", "Log files", "All files", "Enter a log filename"});
}

void PropExecute::Fill(const PreferenceValues& values) {
    silentMode->setChecked(values.silentMode);
    noHeaders->setChecked(values.noHeaders);
    enableLogging->setChecked(values.enableLogging);
    clearLog->setChecked(values.clearLog);
    noExecute->setChecked(values.noExecute);
    SetText(startCommand, values.startCommand);
    SetText(includeDirectory, values.includeDirectory);
    SetText(logFilename, values.logFilename);
}

// Cannot fail, unlike the system page's Take: every text is accepted as typed, including an empty
// one.
void PropExecute::Take(PreferenceValues& values) const {
    values.silentMode = silentMode->isChecked();
    values.noHeaders = noHeaders->isChecked();
    values.enableLogging = enableLogging->isChecked();
    values.clearLog = clearLog->isChecked();
    values.noExecute = noExecute->isChecked();
    values.startCommand = TextOf(startCommand);
    values.includeDirectory = TextOf(includeDirectory);
    values.logFilename = TextOf(logFilename);
}

/*
 * Sends a mask's lines to one text file at a time, tracking whether a file is open and whether one
 * has failed. WriteRaw accepts but drops lines while no file is open, and counts only those
 * written. SwitchOutput closes the current file through Finish before it opens the next. Caught
 * file errors go to Failed, whose flag is not reset, so later writes and switches do nothing.
 */
#include "documents/templates/MaskFileOutput.h"

#include "foundation/ExternalFileException.h"
#include "language/ScriptVariable.h"

MaskFileOutput::MaskFileOutput(const TextString& fileName, const Options& options,
                               const ActionEnvironment* changeRules, ScriptVariable* statusVariable,
                               ScriptVariable* filesVariable)
    : MaskOutput(options.append, options.noChange, changeRules, statusVariable),
      deferred(options.deferred),
      makeDirectories(options.makeDirectories),
      filesVariable(filesVariable) {
    if (filesVariable != nullptr) {
        filesVariable->Clear();
    }
    if (!deferred) {
        Open(fileName, IsAppending());
    }
}

MaskFileOutput::~MaskFileOutput() {
    Finish();
}

bool MaskFileOutput::Finish() {
    if (!open) {
        return true;
    }
    // Cleared before the attempt, so that the destructor does not finish the same file again after
    // a failure.
    open = false;
    try {
        file.FinishText();
    } catch (const ExternalFileException& error) {
        Failed(error);
        return false;
    }
    return true;
}

void MaskFileOutput::SwitchOutput(const TextString& fileName, bool append, bool noReplace) {
    if (!deferred || failed || !Finish()) {
        return;
    }
    // The previous file is closed by now. An empty name, or an existing file under noReplace,
    // therefore leaves none open, and lines are dropped until another switch opens one.
    if (fileName.IsEmpty()) {
        return;
    }
    file.SetFileName(fileName);
    if (noReplace && file.FileExists()) {
        return;
    }
    Open(fileName, append || IsAppending());
}

bool MaskFileOutput::WriteRaw(const TextString& text) {
    if (failed) {
        return false;
    }
    if (!open) {
        return true;
    }
    try {
        file.WriteLine(text);
    } catch (const ExternalFileException& error) {
        Failed(error);
        return false;
    }
    ++linesWritten;
    return true;
}

void MaskFileOutput::Open(const TextString& fileName, bool append) {
    try {
        file.SetFileName(fileName);
        if (makeDirectories) {
            file.CreateDirectoryPath();
        }
        file.OpenOutput(true, append, false);
    } catch (const ExternalFileException& error) {
        Failed(error);
        return;
    }
    open = true;
    if (filesVariable != nullptr) {
        filesVariable->InsertFirstLine(fileName);
    }
}

void MaskFileOutput::Failed(const ExternalFileException& error) {
    TextString status(error.GetFileName());
    status.Append(": ");
    status.Append(error.GetErrorText());
    SetStatus(status);
    failed = true;
    open = false;
}

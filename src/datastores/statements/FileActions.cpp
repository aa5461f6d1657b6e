// The FILE statements over named handles, and FILEFLAG, FILETRANSLATE, TRUNCATE and
// SHOWHELP/WINHELP on one file by its path. None of them stops the program: a failure shows in
// the STATUS variable only (and, for a handle, in the handle until it is opened again).
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "datastores/files/SafeFileCopy.h"
#include "datastores/files/ScriptFileList.h"
#include "foundation/ExternalFile.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "platform/process/ExecProcess.h"

namespace {

uint64_t FileSize(ExternalFile& file) {
    uint32_t high = 0;
    uint32_t low = 0;
    file.GetSizeParts(high, low);
    return (uint64_t{high} << 32) | low;
}

struct ReadOptions {
    ScriptVariable* status;
    int32_t lines;
    bool nocase;
    TextString separator;
    TextString until;
    // A LINES that is not one whole number.
    OptionNumbers numbers;
};

ReadOptions TakeReadOptions(ActionEnvironment& environment) {
    ReadOptions options;
    options.status = environment.TakeSlot(OptionIndex::FileStatusAction);
    options.lines =
        options.numbers.Whole32(environment.TakeTextInPlace(OptionIndex::FileLinesAction), "LINES");
    options.nocase = environment.TakeFlag(OptionIndex::FileNocaseAction);
    options.separator = environment.TakeText(OptionIndex::FileSeparatorAction);
    options.until = environment.TakeText(OptionIndex::FileUntilAction);
    return options;
}

// The attributes FILEFLAG names, in the order they are changed, and its STATUS.
struct FlagChanges {
    std::vector<uint32_t> bits;
    ScriptVariable* status;
};

FlagChanges TakeFlagChanges(ActionEnvironment& environment) {
    const std::pair<int32_t, uint32_t> options[] = {
        {OptionIndex::FileflagArchivedAction, ExternalFile::kArchive},
        {OptionIndex::FileflagHiddenAction, ExternalFile::kHidden},
        {OptionIndex::FileflagReadonlyAction, ExternalFile::kReadOnly},
        {OptionIndex::FileflagSystemAction, ExternalFile::kSystem},
        {OptionIndex::FileflagTempAction, ExternalFile::kTemporary},
        {OptionIndex::FileflagOfflineAction, ExternalFile::kOffline}};
    FlagChanges changes;
    for (const auto& [index, bit] : options) {
        if (environment.TakeFlag(index)) {
            changes.bits.push_back(bit);
        }
    }
    changes.status = environment.TakeSlot(OptionIndex::FileflagStatusAction);
    return changes;
}

// The first failure ends the statement.
void ApplyFlagChanges(const FlagChanges& changes, const TextString& path, bool on) {
    SetClauseText(changes.status, "OK");
    ExternalFile file(path.GetText());
    try {
        for (const uint32_t bit : changes.bits) {
            file.SetAttribute(bit, on);
        }
    } catch (const ExternalFileException& failure) {
        SetClauseText(changes.status, failure.BracketedText("Error setting file flag: "));
    }
}

// Translates a copy of the source, which then takes the target's place (a copy that changed
// nothing does so only when the target is another file), so that a failure halfway leaves the
// target as it was. Returns the number of bytes changed.
int TranslateIntoPlace(const TextString& source, const TextString& target, const TextString& from,
                       const TextString& to) {
    const bool sameFile = source.IsEqual(target.GetText());
    int changed = 0;
    SafeFileCopy(source, target, true, [&](const char* copy) {
        changed = ExternalFile(copy).TranslateBytes(from.GetText(), to.GetText(), false);
        return changed > 0 || !sameFile;
    });
    return changed;
}

}  // namespace

// FILE handle OPEN path [STATUS s] [OUTPUT] [APPEND] [MAKEDIR] [KEEPFF]
void FileOpenAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FileStatusAction);
    const bool output = environment.TakeFlag(OptionIndex::FileOutputAction);
    const bool keepFormFeeds = environment.TakeFlag(OptionIndex::FileKeepffAction);
    const bool append = environment.TakeFlag(OptionIndex::FileAppendAction);
    const bool makeDirectory = environment.TakeFlag(OptionIndex::FileMakedirAction);
    TextString path;
    PopText(path);
    TextString handle;
    PopText(handle);
    TextString result;
    environment.Family<ScriptFileList>().FindOrAdd(handle).Open(path, output, append, makeDirectory,
                                                                keepFormFeeds, result);
    SetClauseText(status, result);
}

// FILE handle READ target [STATUS s] [LINES n] [NOCASE] [SEPARATOR c] [UNTIL patterns]
void FileReadAction::Perform(ActionEnvironment& environment) {
    const ReadOptions options = TakeReadOptions(environment);
    ScriptVariable* target = PopReference();
    NamedFile& file = environment.Family<ScriptFileList>().FindOrAdd(PopTextInPlace());
    if (options.numbers.IsRefused()) {
        SetClauseText(options.status, options.numbers.Refusal());
        return;
    }
    if (target == nullptr) {
        return;
    }
    SetClauseText(options.status, file.Read(target, options.lines, options.nocase,
                                            options.separator, options.until));
}

// FILE handle SKIP [the options of READ]: skips lines without taking them; UNTIL is not
// tested.
void FileSkipAction::Perform(ActionEnvironment& environment) {
    const ReadOptions options = TakeReadOptions(environment);
    TextString handle;
    PopText(handle);
    if (options.numbers.IsRefused()) {
        SetClauseText(options.status, options.numbers.Refusal());
        return;
    }
    SetClauseText(options.status,
                  environment.Family<ScriptFileList>().FindOrAdd(handle).Read(
                      nullptr, options.lines, options.nocase, options.separator, options.until));
}

// FILE handle WRITE (LIST variable | text) [STATUS s]
void FileWriteAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FileStatusAction);
    ScriptVariable* list = environment.TakeSlot(OptionIndex::FileWriteVarAction);
    const TextString& text = environment.TakeTextInPlace(OptionIndex::FileWriteExprAction);
    NamedFile& file = environment.Family<ScriptFileList>().FindOrAdd(PopTextInPlace());
    SetClauseText(status, list != nullptr ? file.Write(&list->GetLines(), nullptr)
                                          : file.Write(nullptr, &text));
}

// FILE handle INFO [STATUS s] [MODE m] [NAME n] [COUNT c]
void FileInfoAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FileStatusAction);
    ScriptVariable* mode = environment.TakeSlot(OptionIndex::FileModeAction);
    ScriptVariable* name = environment.TakeSlot(OptionIndex::FileNameAction);
    ScriptVariable* count = environment.TakeSlot(OptionIndex::FileCountAction);
    TextString handle;
    PopText(handle);
    NamedFile& file = environment.Family<ScriptFileList>().FindOrAdd(handle);
    if (status != nullptr) {
        if (!file.IsOpen()) {
            status->SetText("CLOSED");
        } else {
            status->SetText(file.GetErrorText().IsEmpty() ? TextString("OK") : file.GetErrorText());
        }
    }
    if (mode != nullptr) {
        const char* text = "CLOSED";
        if (file.IsOpen()) {
            text = !file.IsOutput() ? "INPUT" : file.IsAppend() ? "APPEND" : "OUTPUT";
        }
        mode->SetText(text);
    }
    if (count != nullptr) {
        count->SetInteger(file.GetLineCount());
    }
    if (name != nullptr) {
        if (file.IsOpen()) {
            name->SetText(file.GetOpenFilePath());
        } else {
            name->Clear();
        }
    }
}

// FILE handle CLOSE
void FileCloseAction::Perform(ActionEnvironment& environment) {
    TextString handle;
    PopText(handle);
    environment.Family<ScriptFileList>().Remove(handle);
}

// FILEFLAG path SET flag [, flag ...] [STATUS s]
void FileflagSetAction::Perform(ActionEnvironment& environment) {
    const FlagChanges changes = TakeFlagChanges(environment);
    TextString path;
    PopText(path);
    ApplyFlagChanges(changes, path, true);
}

// FILEFLAG path CLEAR flag [, flag ...] [STATUS s]
void FileflagClearAction::Perform(ActionEnvironment& environment) {
    const FlagChanges changes = TakeFlagChanges(environment);
    TextString path;
    PopText(path);
    ApplyFlagChanges(changes, path, false);
}

// FILETRANSLATE path FROM characters TO characters [STATUS s] [OUTPUT copy] [FOUND f]
// [NOCHANGE]: with OUTPUT the file is copied first and the copy translated.
void FiletranslateAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::FiletranslateStatusAction);
    ScriptVariable* found = environment.TakeSlot(OptionIndex::FiletranslateFoundAction);
    const bool countOnly = environment.TakeFlag(OptionIndex::FiletranslateNochangeAction);
    const TextString output = environment.TakeText(OptionIndex::FiletranslateOutputAction);
    TextString to;
    PopText(to);
    TextString from;
    PopText(from);
    TextString path;
    PopText(path);
    SetClauseText(status, "OK");
    int changed = 0;
    try {
        if (countOnly) {
            changed =
                ExternalFile(path.GetText()).TranslateBytes(from.GetText(), to.GetText(), true);
        } else {
            changed = TranslateIntoPlace(path, output.IsNotEmpty() ? output : path, from, to);
        }
    } catch (const ExternalFileException& failure) {
        SetClauseText(status, failure.BracketedText());
    }
    if (found != nullptr) {
        found->SetBool(changed > 0);
    }
}

// TRUNCATE path [STATUS s] [SIZE n] [TEXT] [TOP]: keeps the first (TOP: the last) n bytes,
// with TEXT cut to whole lines. Without a size (an empty one) the file is emptied; a size that
// is not one whole number ("abc", "1.5", "nan") is refused and the file left as it is.
void TruncateAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::TruncateStatusAction);
    OptionNumbers numbers;
    const double size =
        numbers.AnySize(environment.TakeTextInPlace(OptionIndex::TruncateSizeAction), "SIZE");
    const bool wholeLines = environment.TakeFlag(OptionIndex::TruncateTextAction);
    const bool fromEnd = environment.TakeFlag(OptionIndex::TruncateTopAction);
    TextString path;
    PopText(path);
    if (numbers.IsRefused()) {
        SetClauseText(status, numbers.Refusal());
        return;
    }
    SetClauseText(status, "OK");
    try {
        ExternalFile file(path.GetText());
        // The kept part is held in memory, up to 2 GB: a larger part is refused, never cut to it.
        if (size > INT32_MAX) {
            if (size < static_cast<double>(FileSize(file))) {
                SetClauseText(status, "TRUNCATE keeps at most 2147483647 bytes");
            }
            return;
        }
        file.Truncate(size < 0 ? 0 : static_cast<int>(size), fromEnd, wholeLines);
    } catch (const ExternalFileException& failure) {
        SetClauseText(status, failure.BracketedText());
    }
}

// SHOWHELP path [STATUS s] and WINHELP path [STATUS s]: in a run that may show windows, a
// ".chm" or ".hlp" file is handed to the desktop's viewer, which the script does not wait for;
// otherwise only the name is checked.
void ShowhelpAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ShowhelpStatusAction);
    TextString path;
    PopText(path);
    SetClauseText(status, "OK");
    if (!ExternalFile::FileExists(path.GetText())) {
        TextString text(path.IsEmpty() ? "Missing help file name" : "Help file not found: ");
        text.Append(path);
        SetClauseText(status, text);
        return;
    }
    if (!environment.IsWindowsMode()) {
        return;
    }
    TextString extension;
    path.GetFrom(path.ReverseFind('.') + 1, extension);
    extension.MakeUpper();
    if (!extension.IsEqual("CHM") && !extension.IsEqual("HLP")) {
        TextString text("Illegal help file name: ");
        text.Append(path);
        SetClauseText(status, text);
        return;
    }
    platform::ExecProcess viewer;
    const int error = viewer.Start({"xdg-open", path.GetText()}, "", false,
                                   platform::ExecProcess::Grouping::OwnSession);
    if (error != 0) {
        TextString text("Cannot show help file (xdg-open: ");
        text.Append(std::generic_category().message(error).c_str());
        text.Append("): ");
        text.Append(path);
        SetClauseText(status, text);
    }
}

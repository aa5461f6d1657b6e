// The file operation statements: APPEND, MAKEDIR, REMOVEDIR, RENAME, DELETE, MOVE, COPY and
// LOG. How a failure is reported differs by statement: some only set STATUS, others stop the
// program when no STATUS (or ACCEPT) is given.
#include <cstdio>
#include <string>
#include <string_view>

#include "datastores/files/LzExpand.h"
#include "datastores/files/SafeFileCopy.h"
#include "foundation/ExternalFile.h"
#include "foundation/PathItem.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/LinkedLevels.h"
#include "platform/files/NamedPath.h"
#include "platform/files/ReplaceFileContents.h"
#include "platform/gui/GuiHost.h"

namespace {

// Appends the texts as lines, each through the CHANGE rules, opening and closing the file.
void AppendLines(ActionEnvironment& environment, const LinkedList& lines, const TextString& path,
                 bool makeDirectory, ScriptVariable* status) {
    // STATUS is set once the lines are written: it may be the variable they come from.
    try {
        ExternalFile file(path.GetText());
        if (makeDirectory) {
            file.CreateDirectoryPath();
        }
        file.OpenOutput(true, true, true);
        TextString line;
        for (auto* item = static_cast<const TextLine*>(lines.GetFirst()); item != nullptr;
             item = static_cast<const TextLine*>(item->GetNext())) {
            line = item->GetText();
            environment.ApplyChangeRules(line);
            file.WriteLine(line.GetText());
        }
        file.FinishText();
        SetClauseText(status, "OK");
    } catch (const ExternalFileException& failure) {
        SetClauseText(status, failure.BracketedText());
    }
}

// False when the name may not be used so (see platform/files/NamedPath.h): the refusal goes to
// STATUS or, without one, stops the program; one of what the name leads to names it, as the
// statement's other failures do. ACCEPT does not pass over it, for such a name is a fault of
// the script, and nothing has been touched.
bool IsNameUsable(Action& action, const TextString& path, platform::NamedPathUse use,
                  ScriptVariable* status) {
    const char* refusal = platform::RefusedPathText(path.GetView(), use);
    if (refusal == nullptr) {
        return true;
    }
    const TextString text = platform::RefusalNamesEntry(refusal)
                                ? ExternalFileException(path.GetText(), refusal).QuotedText()
                                : TextString(refusal);
    if (status != nullptr) {
        status->SetText(text);
    } else {
        action.StopProgramWithError(text.GetText());
    }
    return false;
}

// The system's text for errno, for the file.
[[noreturn]] void ThrowLastError(const TextString& path) {
    TextString text;
    GetLastErrorText(text);
    throw ExternalFileException(path.GetText(), text.GetText());
}

// Runs a write of a copy; its failure names the target, not the new file beside it.
template <typename Write>
void WriteToTarget(const TextString& target, Write write) {
    try {
        write();
    } catch (const ExternalFileException& failure) {
        throw ExternalFileException(target.GetText(), failure.GetErrorText());
    }
}

// A path taken as a directory: with a separator at its end, so that it has no name part.
TextString DirectoryPath(const TextString& path) {
    TextString directory(path);
    const char last = directory.GetLastChar();
    if (last != '/' && last != '\\') {
        directory.AppendChar('/');
    }
    return directory;
}

// The settings of one COPY statement.
struct CopySettings {
    TextString start;
    TextString end;
    TextString keep;
    TextString drop;
    bool noChange = false;
    bool noCase = false;
    bool append = false;
    bool trim = false;
    bool decompress = false;
    bool makeDirectory = false;
};

// Copies line by line: the lines between START and END lines (all without START) that hold
// KEEP and not DROP, through the CHANGE rules unless NOCHANGE, with TRIM without trailing
// blanks. Without APPEND the lines replace the target's contents as a FileReplacement.
void CopyLines(ActionEnvironment& environment, const CopySettings& settings,
               const TextString& source, const TextString& target, int32_t& count) {
    ExternalFile input(source.GetText());
    input.SetKeepFormFeeds(true);
    input.OpenInput(true);
    platform::FileReplacement replacement(ExternalFile::SystemPath(target.GetText()));
    if (!settings.append && !replacement.Begin()) {
        ThrowLastError(target);
    }
    ExternalFile output(settings.append ? target.GetText() : replacement.GetWritePath().c_str());
    output.OpenOutput(true, settings.append, true);
    ++count;
    // A START, END, KEEP or DROP that is not given is contained in no line.
    const auto contains = [caseSensitive = !settings.noCase](const TextString& line,
                                                             const TextString& text) {
        return line.Find(text.GetText(), 0, caseSensitive) >= 0;
    };
    bool copying = settings.start.IsEmpty();
    TextString line;
    while (input.ReadLine(line)) {
        if (copying && contains(line, settings.end)) {
            copying = false;
            continue;
        }
        if (!copying) {
            copying = contains(line, settings.start);
            continue;
        }
        if ((settings.keep.IsNotEmpty() && !contains(line, settings.keep)) ||
            contains(line, settings.drop)) {
            continue;
        }
        if (!settings.noChange) {
            environment.ApplyChangeRules(line);
        }
        if (settings.trim) {
            line.TrimRight();
        }
        WriteToTarget(target, [&] { output.WriteLine(line.GetText()); });
    }
    WriteToTarget(target, [&] { output.FinishText(); });
    if (!settings.append && !replacement.Commit()) {
        ThrowLastError(target);
    }
}

void CopyOneFile(ActionEnvironment& environment, const CopySettings& settings,
                 const TextString& source, const TextString& target, int32_t& count) {
    RequireCopyTarget(source, target);
    // Appended to itself, the file would grow with every line read; a copy that replaces the
    // target reads the source whole first and is safe.
    if (settings.append && IsSameFile(source, target)) {
        throw ExternalFileException(source.GetText(), "Cannot append a file to itself");
    }
    if (settings.makeDirectory) {
        ExternalFile(target.GetText()).CreateDirectoryPath();
    }
    if (settings.trim || settings.append || environment.HasActiveChangeRules()) {
        CopyLines(environment, settings, source, target, count);
        return;
    }
    if (settings.decompress) {
        TextString packed;
        ExternalFile(source.GetText()).ReadBytes(packed, 0, 0);
        const std::string contents =
            LzExpand(std::string_view(packed.GetText(), static_cast<size_t>(packed.GetLength())));
        if (!platform::ReplaceFileContents(ExternalFile::SystemPath(target.GetText()), contents)) {
            TextString text;
            GetLastErrorText(text);
            text.Append(" (Copy to: ");
            text.Append(target);
            text.Append(")");
            throw ExternalFileException(source.GetText(), text.GetText());
        }
    } else {
        SafeFileCopy(source, target, true);
    }
    ++count;
}

}  // namespace

// APPEND text TO file [MAKEDIR] [STATUS s]
void AppendAction::Perform(ActionEnvironment& environment) {
    const bool makeDirectory = environment.TakeFlag(OptionIndex::AppendMakedirAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::AppendStatusAction);
    TextString path;
    PopText(path);
    TextString text;
    PopText(text);
    LinkedList lines;
    lines.AddTail(std::make_unique<TextLine>(text));
    AppendLines(environment, lines, path, makeDirectory, status);
}

// APPEND LIST variable TO file [MAKEDIR] [STATUS s]
void AppendListAction::Perform(ActionEnvironment& environment) {
    const bool makeDirectory = environment.TakeFlag(OptionIndex::AppendMakedirAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::AppendStatusAction);
    TextString path;
    PopText(path);
    ScriptVariable* variable = PopReference();
    if (variable == nullptr) {
        return;
    }
    AppendLines(environment, variable->GetLines(), path, makeDirectory, status);
}

// MAKEDIR path [STATUS s]: every missing directory of the path; without STATUS a failure (an
// empty or blank name too) stops the program.
void MakedirAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::MakedirStatusAction);
    TextString path;
    PopText(path);
    SetClauseText(status, "OK");
    if (!IsNameUsable(*this, path, platform::NamedPathUse::CreateDirectory, status) ||
        ExternalFile(DirectoryPath(path).GetText()).CreateDirectoryPath()) {
        return;
    }
    TextString text("Cannot create directory '");
    text.Append(path);
    text.Append("'");
    if (status != nullptr) {
        status->SetText(text);
    } else {
        StopProgramWithError(text.GetText());
    }
}

// REMOVEDIR path [ALL] [RECURSIVE] [ACCEPT] [STATUS s]: an empty or blank name, the root
// directory, and a name whose last part is a symbolic link, "." or ".." are refused, and
// nothing is removed.
void RemovedirAction::Perform(ActionEnvironment& environment) {
    const bool all = environment.TakeFlag(OptionIndex::RemovedirAllAction);
    const bool recursive = environment.TakeFlag(OptionIndex::RemovedirRecursiveAction);
    const bool accept = environment.TakeFlag(OptionIndex::RemovedirAcceptAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::RemovedirStatusAction);
    TextString path;
    PopText(path);
    SetClauseText(status, "OK");
    // The name as given is checked: the separator added below would make "" the root.
    if (!IsNameUsable(*this, path, platform::NamedPathUse::RemoveDirectory, status)) {
        return;
    }
    try {
        ExternalFile(DirectoryPath(path).GetText()).RemoveDirectory(all, recursive);
    } catch (const ExternalFileException& failure) {
        if (status != nullptr) {
            status->SetText(failure.QuotedText());
        } else if (!accept) {
            StopProgramWithError(failure.QuotedText().GetText());
        }
    }
}

// RENAME path TO new-path [STATUS s]: never replaces an existing entry.
void RenameAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::RenameStatusAction);
    TextString newPath;
    PopText(newPath);
    TextString path;
    PopText(path);
    SetClauseText(status, "OK");
    if (!IsNameUsable(*this, path, platform::NamedPathUse::RenameFile, status) ||
        !IsNameUsable(*this, newPath, platform::NamedPathUse::RenameFile, status)) {
        return;
    }
    try {
        ExternalFile(path.GetText()).Rename(newPath.GetText());
    } catch (const ExternalFileException& failure) {
        SetClauseText(status, failure.QuotedText());
    }
}

// DELETE path [ACCEPT] [STATUS s]: every file the name (a pattern too) matches.
void DeleteAction::Perform(ActionEnvironment& environment) {
    const bool accept = environment.TakeFlag(OptionIndex::DeleteAcceptAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::DeleteStatusAction);
    TextString path;
    PopText(path);
    SetClauseText(status, "OK");
    if (!IsNameUsable(*this, path, platform::NamedPathUse::DeleteFile, status)) {
        return;
    }
    try {
        ExternalFile(path.GetText()).Delete();
    } catch (const ExternalFileException& failure) {
        if (status != nullptr) {
            status->SetText(failure.QuotedText());
        } else if (!accept) {
            StopProgramWithError(failure.QuotedText().GetText());
        }
    }
}

// MOVE path TO new-path [STATUS s] [REPLACE] [MAKEDIR]. A replaced target goes only when the
// source has taken its place, so a failure never loses either file. Names differing in case
// name different files here: only the very same path, or another name of the same file, is
// left alone.
void MoveAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::MoveStatusAction);
    const bool replace = environment.TakeFlag(OptionIndex::MoveReplaceAction);
    const bool makeDirectory = environment.TakeFlag(OptionIndex::MoveMakedirAction);
    TextString target;
    PopText(target);
    TextString source;
    PopText(source);
    if (!IsNameUsable(*this, source, platform::NamedPathUse::RenameFile, status) ||
        !IsNameUsable(*this, target, platform::NamedPathUse::RenameFile, status)) {
        return;
    }
    if (!ExternalFile::FileExists(source.GetText())) {
        TextString text("File '");
        text.Append(source);
        text.Append("' not found");
        SetClauseText(status, text);
        return;
    }
    SetClauseText(status, "OK");
    if (source.IsEqual(target.GetText()) || IsSameFile(source, target)) {
        return;
    }
    if (!replace && ExternalFile::FileExists(target.GetText())) {
        TextString text("File '");
        text.Append(target);
        text.Append("' already exists");
        SetClauseText(status, text);
        return;
    }
    try {
        if (makeDirectory) {
            ExternalFile(target.GetText()).CreateDirectoryPath();
        }
        MoveFile(source, target, replace);
    } catch (const ExternalFileException& failure) {
        SetClauseText(status, failure.BracketedText());
    }
}

// LOG text [POPUP] [SUCCESS] [NOTE] [ERROR]: writes a line to the run's output with its message
// type. With POPUP a run in windows mode first shows the text in a message box and waits until
// it is closed; without a display the line alone is written.
void LogAction::Perform(ActionEnvironment& environment) {
    auto& flags = environment.optionFlags;
    const bool popup = flags[OptionIndex::LogPopupAction].Take() != 0;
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
    if (popup && environment.IsWindowsMode()) {
        const char* reason = nullptr;
        if (platform::GuiHost* host = platform::GuiHost::Open(reason)) {
            TextString caption = environment.GetApplicationName();
            if (caption.IsEmpty()) {
                caption = "Frelk";
            }
            caption.Append(" message");
            platform::GuiMessageIcon icon = platform::GuiMessageIcon::Information;
            if (note) {
                icon = platform::GuiMessageIcon::Exclamation;
            } else if (!success && error) {
                icon = platform::GuiMessageIcon::Error;
            }
            host->ShowMessage(environment.ShowOwner(), caption.GetText(), text.GetText(), icon);
        }
    }
    environment.WriteOutputLine(type, text);
}

// COPY source TO target [START s] [END e] [KEEP k] [DROP d] [NOCHANGE] [NOCASE] [ACCEPT] [LOG]
// [MAKEDIR] [RECURSIVE] [DECOMPRESS] [APPEND] [TRIM] [STATUS s] [COUNT n]: the source's name may
// be a pattern; sub-directories keep their structure under the target's directory.
void CopyAction::Perform(ActionEnvironment& environment) {
    CopySettings settings;
    settings.start = environment.TakeText(OptionIndex::CopyStartAction);
    settings.end = environment.TakeText(OptionIndex::CopyEndAction);
    settings.keep = environment.TakeText(OptionIndex::CopyKeepAction);
    settings.drop = environment.TakeText(OptionIndex::CopyDropAction);
    settings.noChange = environment.TakeFlag(OptionIndex::CopyNochangeAction);
    settings.noCase = environment.TakeFlag(OptionIndex::CopyNocaseAction);
    const bool accept = environment.TakeFlag(OptionIndex::CopyAcceptAction);
    const bool log = environment.TakeFlag(OptionIndex::CopyLogAction);
    settings.makeDirectory = environment.TakeFlag(OptionIndex::CopyMakedirAction);
    settings.append = environment.TakeFlag(OptionIndex::CopyAppendAction);
    settings.decompress = environment.TakeFlag(OptionIndex::CopyDecompressAction);
    const bool recursive = environment.TakeFlag(OptionIndex::CopyRecursiveAction);
    settings.trim = environment.TakeFlag(OptionIndex::CopyTrimAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::CopyStatusAction);
    ScriptVariable* countVariable = environment.TakeSlot(OptionIndex::CopyCountAction);
    TextString target;
    PopText(target);
    TextString source;
    PopText(source);
    if (settings.decompress) {
        settings.noChange = true;
    }
    SetClauseText(status, "OK");
    int32_t count = 0;
    bool failed = false;
    auto report = [&](const TextString& text, const TextString& sourceName) {
        if (accept) {
            if (log) {
                TextString line("WARNING: cannot copy file '");
                line.Append(sourceName);
                line.Append("'");
                environment.WriteOutputLine(ActionEnvironment::kPlainLine, line);
            }
        } else if (status != nullptr) {
            if (failed) {
                status->AppendLine(text);
            } else {
                status->SetText(text);
            }
        } else {
            StopProgramWithError(text.GetText());
        }
        failed = true;
    };

    ExternalFile sourceFiles(source.GetText());
    const bool pattern = sourceFiles.HasWildcard();
    const TextString sourceDirectory(sourceFiles.GetDirectoryPath());
    ExternalFile targetFile(target.GetText());
    const TextString targetDirectory(targetFile.GetDirectoryPath());
    const TextString targetName(targetFile.GetName());
    // The target's tree is never left through a linked sub-directory.
    platform::LinkedLevels linkedLevels(targetDirectory.GetView());
    if (sourceFiles.FindFiles(recursive ? ExternalFile::kDescend : 0) == 0 && !pattern) {
        TextString text("File '");
        text.Append(source);
        text.Append("' not found");
        report(text, TextString(sourceFiles.GetFullName()));
    }
    TextString from;
    TextString to;
    for (auto* item = static_cast<const PathItem*>(sourceFiles.GetFoundEntries().GetFirst());
         item != nullptr; item = static_cast<const PathItem*>(item->GetNext())) {
        from.Assign(sourceDirectory);
        from.Append(item->text);
        to.Assign(targetDirectory);
        to.Append(item->text);
        ExternalFile entryTarget(to.GetText());
        if (!pattern) {
            entryTarget.SetName(targetName.GetText());
        }
        to.Assign(entryTarget.GetFullName());
        try {
            if (linkedLevels.Passes(ExternalFile(item->GetText()).GetDirectoryPath())) {
                throw ExternalFileException(to.GetText(), platform::kCopyThroughLinkText);
            }
            CopyOneFile(environment, settings, from, to, count);
            if (log) {
                TextString line("File '");
                line.Append(to);
                line.Append("' created.");
                environment.WriteOutputLine(ActionEnvironment::kPlainLine, line);
            }
        } catch (const ExternalFileException& failure) {
            report(failure.QuotedText(), from);
        }
    }
    if (countVariable != nullptr) {
        countVariable->SetInteger(count);
    }
}

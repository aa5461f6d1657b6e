/*
 * Carries a script's reads and writes to one ExternalFile and turns its exceptions into status
 * text. Open resets the state and keeps the file only if it opened; Read and Write check that
 * state before they touch the file. An error met while reading or writing stays in errorText and
 * is returned by later calls until the next Open. Both methods return a reference to statusText,
 * which the next call on the handle overwrites.
 */
#include "datastores/files/NamedFile.h"

#include <climits>

#include "language/ScriptVariable.h"
#include "language/TextLine.h"

NamedFile::NamedFile(const TextString& name) : handleName(NormalName(name)) {}

TextString NamedFile::NormalName(const TextString& name) {
    TextString normal(name);
    normal.Trim();
    normal.MakeUpper();
    return normal;
}

void NamedFile::Open(const TextString& path, bool output, bool append, bool makeDirectory,
                     bool keepFormFeeds, TextString& status) {
    hasHeldLine = false;
    openFile.reset();
    isOutput = false;
    isAppend = false;
    atEnd = false;
    errorText.Clear();
    auto file = std::make_unique<ExternalFile>(path.GetText());
    file->SetKeepFormFeeds(keepFormFeeds);
    try {
        if (output) {
            if (makeDirectory) {
                file->CreateDirectoryPath();
            }
            file->OpenOutput(true, append, true);
            isOutput = true;
            isAppend = append;
        } else {
            file->OpenInput(true);
        }
        // The handle takes the file only once it has opened. After a failure openFile stays null,
        // so Read and Write answer that the file is not open instead of repeating the error text.
        openFile = std::move(file);
    } catch (const ExternalFileException& failure) {
        errorText.Assign(failure.GetErrorText());
        errorText.Append(" [");
        errorText.Append(path);
        errorText.Append("]");
    }
    status.Assign(errorText.IsEmpty() ? "OK" : errorText.GetText());
}

void NamedFile::NotOpenText(const char* purpose, TextString& status) const {
    status.Assign("File '");
    status.Append(handleName);
    status.Append("' is not open for ");
    status.Append(purpose);
}

// Needs an open file, because the name comes from openFile; Read and Write check for one before
// they can get here.
void NamedFile::TakeError(const ExternalFileException& failure) {
    errorText.Assign(failure.GetErrorText());
    errorText.Append(" [");
    errorText.Append(openFile->GetFullName());
    errorText.Append("]");
}

bool NamedFile::Matches(const TextString& line, bool nocase, char separator,
                        const TextString& until) const {
    if (separator != 0) {
        return line.MatchWildcardList(until.GetText(), separator, !nocase) > 0;
    }
    return line.MatchWildcard(until.GetText(), !nocase);
}

const TextString& NamedFile::Read(ScriptVariable* target, int32_t lines, bool nocase,
                                  const TextString& separator, const TextString& until) {
    // A READ that cannot deliver lines still empties its target, so the script does not take old
    // lines for new ones.
    const bool readable = !atEnd && openFile && !isOutput && errorText.IsEmpty();
    if (target != nullptr && !readable) {
        target->Clear();
    }
    if (atEnd) {
        statusText.Assign("EOF");
        return statusText;
    }
    if (!openFile || isOutput) {
        NotOpenText("input", statusText);
        return statusText;
    }
    if (errorText.IsNotEmpty()) {
        statusText = errorText;
        return statusText;
    }
    const bool hasUntil = until.IsNotEmpty();
    // A count of 0 means one line without UNTIL but no limit with it; a negative count means no
    // limit in both cases.
    int64_t budget = lines;
    if (lines == 0) {
        budget = hasUntil ? INT64_MAX : 1;
    } else if (lines < 0) {
        budget = INT64_MAX;
    }
    const char first = separator.GetAt(0);
    // A blank or zero first character makes until a single pattern instead of a list.
    const char listSeparator = first != 0 && first != ' ' ? first : 0;
    int64_t taken = 0;
    try {
        while (taken < budget) {
            bool got = false;
            // The held line goes ahead of the file, which has already moved past it. Only READ
            // takes it.
            if (target != nullptr && hasHeldLine) {
                lineRead = heldLine;
                hasHeldLine = false;
                got = true;
            } else {
                got = target != nullptr ? openFile->ReadLine(lineRead)
                                        : openFile->ReadRawLine(lineRead);
            }
            if (!got) {
                // Lines taken earlier in this call still give "OK". With three lines left and a
                // budget of five, this call returns "OK" and the next one "EOF" without touching
                // the file.
                atEnd = true;
                break;
            }
            // The first line is exempt because it may be the held line that ended the previous
            // READ. Without the exemption that line would match again, be held again, and no READ
            // would get past it.
            if (target != nullptr && taken > 0 && hasUntil &&
                Matches(lineRead, nocase, listSeparator, until)) {
                heldLine = lineRead;
                hasHeldLine = true;
                break;
            }
            if (target != nullptr && taken == 0 && lineRead.IsNotEmpty()) {
                // The first line takes the storage of the variable's first line.
                target->SetText(lineRead);
            } else if (target != nullptr) {
                if (taken == 0) {
                    target->Clear();
                }
                target->AppendLine(lineRead);
            }
            ++taken;
        }
    } catch (const ExternalFileException& failure) {
        TakeError(failure);
    }
    // The loop changes the target only when it takes a line, so with none taken the old contents
    // must be cleared here.
    if (target != nullptr && taken == 0) {
        target->Clear();
    }
    // An error outranks success: lines read before it stay in the target, but the status is the
    // failure text.
    if (errorText.IsNotEmpty()) {
        statusText = errorText;
    } else {
        statusText.Assign(taken > 0 ? "OK" : "EOF");
    }
    return statusText;
}

const TextString& NamedFile::Write(const LinkedList* lines, const TextString* text) {
    if (!openFile || !isOutput) {
        NotOpenText("output", statusText);
        return statusText;
    }
    if (errorText.IsNotEmpty()) {
        statusText = errorText;
        return statusText;
    }
    try {
        // The list has precedence, and text is looked at only when lines is null. With both null
        // nothing is written and the status is "OK".
        if (lines != nullptr) {
            for (auto* item = static_cast<const TextLine*>(lines->GetFirst()); item != nullptr;
                 item = static_cast<const TextLine*>(item->GetNext())) {
                openFile->WriteLine(item->GetText().GetText());
            }
        } else if (text != nullptr) {
            openFile->WriteLine(text->GetText());
        }
    } catch (const ExternalFileException& failure) {
        TakeError(failure);
    }
    statusText.Assign(errorText.IsEmpty() ? "OK" : errorText.GetText());
    return statusText;
}

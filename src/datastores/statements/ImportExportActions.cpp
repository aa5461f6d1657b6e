// IMPORT and EXPORT between files and variables, and EXAMINE, which counts and extracts the
// lines of a file or variable that match wildcard patterns.
#include <string>
#include <vector>

#include "foundation/ExternalFile.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ResultLines.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "platform/files/ReplaceFileContents.h"

namespace {

// The failure text into the status when given, else it stops the program.

void ReportOrStop(Action& action, ScriptVariable* status, const TextString& text) {
    if (status != nullptr) {
        status->SetText(text);
    } else {
        action.StopProgramWithError(text.GetText());
    }
}

// Lines first to last (from 1, both included) of the file; every line when first is 0 or less
// and last is 0.
void ImportLines(const TextString& path, int32_t first, int32_t last, bool keepFormFeeds,
                 ScriptVariable& variable) {
    ExternalFile file(path.GetText());
    file.SetKeepFormFeeds(keepFormFeeds);
    file.OpenInput(true);
    TextString line;
    if (first <= 0 && last == 0) {
        while (file.ReadLine(line)) {
            variable.AppendLine(line);
        }
        file.CloseText();
        return;
    }
    int32_t number = 1;
    for (; number < first; ++number) {
        if (!file.ReadRawLine(line)) {
            file.CloseText();
            return;
        }
    }
    for (; number <= last && file.ReadLine(line); ++number) {
        variable.AppendLine(line);
    }
    file.CloseText();
}

// Writes the lines; a replaced file is written beside and renamed into place, so a failure
// leaves the old one whole.
void ExportLines(const ScriptVariable& variable, const TextString& path, bool append,
                 bool makeDirectory) {
    ExternalFile::RequireNamedPath(path.GetText(), platform::NamedPathUse::WriteFile);
    ExternalFile file(path.GetText());
    if (makeDirectory) {
        file.CreateDirectoryPath();
    }
    if (append) {
        file.OpenOutput(true, true, true);
        if (!variable.IsEmptyValue()) {
            for (auto* line = variable.GetFirstLine(); line != nullptr;
                 line = static_cast<const TextLine*>(line->GetNext())) {
                file.WriteLine(line->GetText().GetText());
            }
        }
        file.FinishText();
        return;
    }
    std::string contents;
    if (!variable.IsEmptyValue()) {
        for (auto* line = variable.GetFirstLine(); line != nullptr;
             line = static_cast<const TextLine*>(line->GetNext())) {
            contents.append(line->GetText().GetText(),
                            static_cast<size_t>(line->GetText().GetLength()));
            contents.push_back('\n');
        }
    }
    if (!platform::ReplaceFileContents(ExternalFile::SystemPath(file.GetFullName()), contents)) {
        TextString text;
        GetLastErrorText(text);
        throw ExternalFileException(path.GetText(), text.GetText());
    }
}

// The settings and patterns of one EXAMINE statement.
struct Examination {
    std::vector<TextString> patterns;
    bool nocase = false;
    int32_t extract = 1;
    int32_t max = 0;
    int32_t limit = 0;
    bool extracts = false;
    // The INTO lines, COUNT and STATUS, made apart from the source and the FIND list, which may
    // be the same variables.
    ResultLines extracted;
    int32_t matches = 0;
    TextString status = "OK";
    int32_t extractLeft = 0;
    int32_t lineNumber = 0;
    TextString work;

    void AddPattern(const TextString& text) {
        TextString pattern(text);
        pattern.Trim();
        if (pattern.IsEmpty()) {
            return;
        }
        if (nocase) {
            pattern.MakeUpper();
        }
        patterns.push_back(pattern);
    }

    bool Matches(const TextString& line) {
        work = line;
        if (nocase) {
            work.MakeUpper();
        }
        for (const TextString& pattern : patterns) {
            if (work.MatchWildcard(pattern.GetText(), true)) {
                return true;
            }
        }
        return false;
    }

    // False when the scan ends before this line.
    bool Take(const TextString& line) {
        ++lineNumber;
        if (limit > 0 && lineNumber > limit) {
            return false;
        }
        if (max == 0 || matches < max) {
            if (Matches(line)) {
                ++matches;
                extractLeft = extract;
            }
        }
        if (extractLeft > 0) {
            --extractLeft;
            if (extracts) {
                extracted.Append(line);
            }
            return true;
        }
        return max == 0 || matches < max;
    }
};

// The file's lines through the examination; a file that cannot be opened examines nothing, its
// matches counting 0.
void ExamineFile(const TextString& path, Examination& examination) {
    ExternalFile file(path.GetText());
    try {
        file.OpenInput(true);
    } catch (const ExternalFileException& failure) {
        examination.status = failure.BracketedText("Cannot examine file: ");
        return;
    }
    try {
        TextString line;
        while (file.ReadLine(line) && examination.Take(line)) {
        }
    } catch (const ExternalFileException& failure) {
        examination.status = failure.BracketedText("Cannot examine file: ");
    }
}

}  // namespace

// IMPORT variable FROM file [STATUS s] [INTERVAL first TO last] [KEEPFF]; without STATUS a
// failure stops the program.
void ImportAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ImportMessageAction);
    OptionNumbers numbers;
    const int32_t first = numbers.Whole32(
        environment.TakeTextInPlace(OptionIndex::ImportIntervalFromAction), "INTERVAL");
    const int32_t last = numbers.Whole32(
        environment.TakeTextInPlace(OptionIndex::ImportIntervalToAction), "INTERVAL");
    const bool keepFormFeeds = environment.TakeFlag(OptionIndex::ImportKeepffAction);
    TextString path;
    PopText(path);
    ScriptVariable* variable = PopReference();
    if (numbers.IsRefused()) {
        ReportOrStop(*this, status, numbers.Refusal());
        return;
    }
    if (status != nullptr) {
        status->SetText("OK");
    }
    if (variable == nullptr) {
        return;
    }
    variable->Clear();
    try {
        ImportLines(path, first, last, keepFormFeeds, *variable);
    } catch (const ExternalFileException& failure) {
        ReportOrStop(*this, status, failure.QuotedText());
    }
}

// EXPORT variable TO file [MAKEDIR] [STATUS s] [APPEND]; without STATUS a failure stops the
// program.
void ExportAction::Perform(ActionEnvironment& environment) {
    const bool makeDirectory = environment.TakeFlag(OptionIndex::ExportMakedirAction);
    const bool append = environment.TakeFlag(OptionIndex::ExportAppendAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ImportMessageAction);
    TextString path;
    PopText(path);
    ScriptVariable* variable = PopReference();
    if (variable == nullptr) {
        SetClauseText(status, "OK");
        return;
    }
    // STATUS is set once the lines are written: it may be the variable exported.
    try {
        ExportLines(*variable, path, append, makeDirectory);
        SetClauseText(status, "OK");
    } catch (const ExternalFileException& failure) {
        ReportOrStop(*this, status, failure.QuotedText());
    }
}

// EXAMINE (LIST(variable) | file) [STATUS s] [NOCASE] [INTO v] [EXTRACT n] [COUNT c]
// [FIND (LIST(variable) | pattern)] [MAX m] [LIMIT k]: EXTRACT n copies each matching line and
// the n-1 after it; MAX m stops after the m-th match's lines; LIMIT k looks at k lines only.
void ExamineAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* sourceList = environment.TakeSlot(OptionIndex::ExamineListAction);
    const TextString path = environment.TakeText(OptionIndex::ExamineExpressionAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ExamineStatusAction);
    Examination examination;
    examination.nocase = environment.TakeFlag(OptionIndex::ExamineNocaseAction);
    ScriptVariable* into = environment.TakeSlot(OptionIndex::ExamineIntoAction);
    examination.extracts = into != nullptr;
    OptionNumbers numbers;
    const int32_t extract =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::ExamineExtractAction), "EXTRACT");
    const int32_t max =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::ExamineMaxAction), "MAX");
    const int32_t limit =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::ExamineLimitAction), "LIMIT");
    ScriptVariable* count = environment.TakeSlot(OptionIndex::ExamineCountAction);
    ScriptVariable* findList = environment.TakeSlot(OptionIndex::ExamineFindvarAction);
    const TextString find = environment.TakeText(OptionIndex::ExamineFindexpAction);
    if (numbers.IsRefused()) {
        // A refused option leaves no earlier search's results behind for this one's.
        examination.status = numbers.Refusal();
    } else {
        examination.extract = extract > 0 ? extract : 1;
        examination.max = max > 0 ? max : 0;
        examination.limit = limit > 0 ? limit : 0;
        examination.AddPattern(find);
        if (findList != nullptr) {
            for (auto* line = findList->GetFirstLine(); line != nullptr;
                 line = static_cast<const TextLine*>(line->GetNext())) {
                examination.AddPattern(line->GetText());
            }
        }
        if (sourceList != nullptr) {
            for (auto* line = sourceList->GetFirstLine(); line != nullptr;
                 line = static_cast<const TextLine*>(line->GetNext())) {
                if (!examination.Take(line->GetText())) {
                    break;
                }
            }
        } else {
            ExamineFile(path, examination);
        }
    }
    examination.extracted.GiveTo(into);
    if (count != nullptr) {
        count->SetInteger(examination.matches);
    }
    SetClauseText(status, examination.status);
}

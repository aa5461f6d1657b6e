/*
 * Reads a control file into global settings and a list of application entries. Each line passes
 * from ProcessLine, which handles the condition blocks, to ParseControlFileLine, which splits it
 * and offers it to SCRIPT, the global keywords and the current entry, in that order. A false
 * result travels back up and ends the reading. FinishReading then runs in every case, so even a
 * broken file gives a default, command ids and a menu. Values are stored raw and expanded when
 * they are asked for, with this document as the expander.
 */
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"

#include <algorithm>

#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/TextString.h"
#include "programs/windowed/frelkapp/ControlFileHost.h"
#include "programs/windowed/frelkapp/FrelkAppTexts.h"
#include "programs/windowed/frelkapp/RegistryReferences.h"

namespace {

bool IsWord(const TextString& line, const char* word) {
    return line.IsEqual(word, false);
}

bool StartsWithIf(const TextString& line) {
    // The length is capped for lines shorter than three characters. The blank belongs to the word:
    // "IF x" opens a block, while "IFX = 1" is an ordinary keyword line, and a lone "IF" ends as a
    // missing equal sign.
    TextString start;
    line.GetMid(0, std::min(line.GetLength(), 3), start);
    return start.IsEqual("IF ", false);
}

bool IsComment(const TextString& line) {
    return line.IsEmpty() || line.GetAt(0) == ';' || line.GetAt(0) == '*';
}

// The keywords whose value is stored as it stands (REGERROR, KEY and DEFAULT are read apart).
const struct {
    const char* keyword;
    ControlValue CFrelkAppDoc::*setting;
} kGlobalKeywords[] = {
    {"TITLE", &CFrelkAppDoc::title},
    {"LOGFILE", &CFrelkAppDoc::logFile},
    {"ABOUT", &CFrelkAppDoc::about},
    {"TIMESTAMP", &CFrelkAppDoc::timestamp},
    {"QUIET", &CFrelkAppDoc::quiet},
    {"LOGCLEAR", &CFrelkAppDoc::logClear},
    {"MAXLOGLINES", &CFrelkAppDoc::maxLogLines},
    {"MAXLOGSIZE", &CFrelkAppDoc::maxLogSize},
};
// Searched only after the global table, so a keyword listed in both would never reach an entry.
// Names must be in capitals in both tables, because the keyword read is raised to capitals before
// the comparison.
const struct {
    const char* keyword;
    ControlValue ApplicationEntry::*field;
} kApplicationKeywords[] = {
    {"NAME", &ApplicationEntry::name},
    {"CD", &ApplicationEntry::currentDirectory},
    {"INCLUDE", &ApplicationEntry::includeDirectory},
    {"ARG", &ApplicationEntry::arguments},
    {"HELP", &ApplicationEntry::helpFile},
    {"HELPNAME", &ApplicationEntry::helpName},
    {"AUTORUN", &ApplicationEntry::autoRun},
    {"INACTIVE", &ApplicationEntry::inactive},
    {"INVISIBLE", &ApplicationEntry::invisible},
};

}  // namespace

CFrelkAppDoc::CFrelkAppDoc(ControlFileHost& host) : host(host) {
    SetDefaults();
}

void CFrelkAppDoc::SetDefaults() {
    // Both pointers point into the entries and are dropped with them. The control file name is not
    // reset, as it does not come from the file's lines.
    currentEntry = nullptr;
    defaultEntry = nullptr;
    defaultChosen = false;
    entries.clear();
    title.SetRawText(FrelkAppTexts::ProgramTitle());
    about.SetRawText("");
    logFile.SetRawText("");
    timestamp.SetBoolean(false);
    quiet.SetBoolean(false);
    logClear.SetBoolean(false);
    maxLogLines.SetRawText("500");
    maxLogSize.SetRawText("300000");
    regError = false;
    conditions.Clear();
}

void CFrelkAppDoc::LoadControlFile(const std::string& path) {
    controlFileName = path;
    ReadControlFile(path);
}

void CFrelkAppDoc::ReadControlFile(const std::string& path) {
    SetDefaults();
    try {
        ExternalFile file(path.c_str());
        file.SetKeepFormFeeds(true);
        file.OpenInput(false);
        file.SetMaxLineLength(kMaxLineLength);
        TextString line;
        // The loop ends at the end of the file or at the first line that returns false. Either
        // way, and also after an exception, FinishReading works on the entries read so far.
        while (file.ReadLine(line) && ProcessLine(line)) {
        }
    } catch (const ExternalFileException& error) {
        Stop(std::string("Control File Error: ") + error.QuotedText().GetText());
    }
    FinishReading();
}

void CFrelkAppDoc::FinishReading() {
    // Without a DEFAULT that proved true, the first entry takes the role, and its own DEFAULT
    // value, if it had one, is overwritten.
    if (!defaultChosen && !entries.empty()) {
        entries.front()->isDefault.SetBoolean(true);
        defaultEntry = entries.front().get();
    }
    if (entries.empty()) {
        host.ShowControlFileError("No SCRIPTs defined in control file");
    }
    // The ids follow file order: the third entry gets 5002 and 6002. With at most 1000 entries the
    // last one gets 5999, just below the help range. They must be set before the menu is built and
    // before the automatic start, which uses the command id.
    for (size_t n = 0; n < entries.size(); ++n) {
        entries[n]->commandId = kFirstApplicationCommand + static_cast<int32_t>(n);
        entries[n]->helpCommandId = kFirstHelpCommand + static_cast<int32_t>(n);
    }
    host.BuildApplicationsMenu(*this);
    if (defaultEntry && defaultEntry->autoRun.IsTrue(*this) &&
        defaultEntry->isDefault.IsTrue(*this)) {
        host.PostApplicationCommand(defaultEntry->commandId);
    }
    conditions.Clear();
}

bool CFrelkAppDoc::ProcessLine(TextString line) {
    line.Trim();
    const ConditionStack::ErrorReport report = [this](const std::string& message) {
        host.ShowControlFileError(message);
    };
    // The block words are handled even inside an inactive block. Otherwise the ENDIF of an inner
    // IF would close the outer block, and lines meant to be skipped would be read.
    if (IsWord(line, "ENDIF")) {
        conditions.PopTop();
    } else if (IsWord(line, "ELSE")) {
        conditions.ToggleTop();
    } else if (StartsWithIf(line)) {
        // An error in a condition is shown through the report but does not stop the reading,
        // unlike an error in a keyword line.
        conditions.PushCondition(line.GetView().substr(3), *this, report);
    } else if (conditions.IsActive() && !IsComment(line)) {
        return ParseControlFileLine(line.GetText());
    }
    return true;
}

bool CFrelkAppDoc::ParseControlFileLine(const std::string& line) {
    TextString rest(line.c_str());
    TextString keywordText;
    rest.TakeToken(keywordText, '=', true, nullptr, nullptr);
    keywordText.MakeUpper();
    rest.Trim();
    if (rest.GetAt(0) != '=') {
        return Stop("Missing equal sign: " + line);
    }
    // Only the first equal sign is removed, so later ones stay in the value: "Arg = a=b" gives ARG
    // and "a=b".
    rest.DeleteLeft(1);
    rest.Trim();
    const std::string keyword(keywordText.GetView());
    const std::string value(rest.GetView());
    if (keyword == "SCRIPT") {
        return AddEntry(value, line);
    }
    // Global keywords are accepted after a SCRIPT line too. Application keywords need a current
    // entry, so before the first SCRIPT they stop the reading as illegal lines.
    if (SetGlobal(keyword, value)) {
        return true;
    }
    if (currentEntry != nullptr) {
        return SetApplicationValue(keyword, value, line);
    }
    return Stop("Illegal line read: " + line);
}

bool CFrelkAppDoc::AddEntry(const std::string& scriptPath, const std::string& line) {
    if (entries.size() >= kMaxEntries) {
        return Stop("Too many SCRIPTs in control file: " + line);
    }
    entries.push_back(std::make_shared<ApplicationEntry>(scriptPath));
    // The pointer stays valid as the vector grows, because the vector moves the shared pointers
    // and not the entries themselves.
    currentEntry = entries.back().get();
    return true;
}

bool CFrelkAppDoc::SetGlobal(const std::string& keyword, const std::string& value) {
    // The value must be exactly "TRUE", in capitals. With another value the keyword is found in
    // neither table and the line ends as illegal.
    if (keyword == "REGERROR" && value == "TRUE") {
        regError = true;
        return true;
    }
    for (const auto& [name, setting] : kGlobalKeywords) {
        if (keyword == name) {
            (this->*setting).SetRawText(value);
            return true;
        }
    }
    return false;
}

bool CFrelkAppDoc::SetApplicationValue(const std::string& keyword, const std::string& value,
                                       const std::string& line) {
    if (keyword == "KEY") {
        return currentEntry->SetFunctionKey(value) ||
               Stop("Illegal Accelerator Key Value: " + line);
    }
    if (keyword == "DEFAULT") {
        SetDefaultValue(value);
        return true;
    }
    for (const auto& [name, field] : kApplicationKeywords) {
        if (keyword == name) {
            (currentEntry->*field).SetRawText(value);
            return true;
        }
    }
    return Stop("Illegal line read: " + line);
}

// The first entry declared the default keeps it: later DEFAULT lines are not stored.
void CFrelkAppDoc::SetDefaultValue(const std::string& value) {
    if (defaultChosen) {
        return;
    }
    // Stored first and then tested, because the value may hold a registry reference. A value that
    // is not true leaves the choice open for a later entry.
    currentEntry->isDefault.SetRawText(value);
    if (currentEntry->isDefault.IsTrue(*this)) {
        defaultEntry = currentEntry;
        defaultChosen = true;
    }
}

bool CFrelkAppDoc::Stop(const std::string& message) {
    host.ShowControlFileError(message);
    host.UpdateTitle();
    return false;
}

std::string CFrelkAppDoc::Expand(std::string_view text) const {
    // The setting holds from its own line on: a reference expanded earlier, in an IF or a DEFAULT,
    // is expanded without an error callback.
    if (!regError) {
        return ExpandRegistryReferences(text, nullptr);
    }
    return ExpandRegistryReferences(
        text, [this](const std::string& message) { host.ShowControlFileError(message); });
}

std::shared_ptr<ApplicationEntry> CFrelkAppDoc::GetDefaultEntryShared() const {
    for (const auto& entry : entries) {
        // Compares addresses only, so a default that is null or not in the list gives null.
        if (entry.get() == defaultEntry) {
            return entry;
        }
    }
    return nullptr;
}

ApplicationEntry* CFrelkAppDoc::FindEntryByCommand(int32_t commandId) const {
    const auto found = std::find_if(entries.begin(), entries.end(), [commandId](const auto& e) {
        return e->commandId == commandId;
    });
    return found == entries.end() ? nullptr : found->get();
}

ApplicationEntry* CFrelkAppDoc::FindEntryByHelpCommand(int32_t commandId) const {
    const auto found = std::find_if(entries.begin(), entries.end(), [commandId](const auto& e) {
        return e->helpCommandId == commandId;
    });
    return found == entries.end() ? nullptr : found->get();
}

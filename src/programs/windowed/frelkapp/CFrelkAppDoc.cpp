#include "programs/windowed/frelkapp/CFrelkAppDoc.h"

#include <algorithm>

#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/TextString.h"
#include "programs/windowed/frelkapp/ControlFileHost.h"
#include "programs/windowed/frelkapp/FrelkAppTexts.h"
#include "programs/windowed/frelkapp/RegistryReferences.h"

namespace {

TextString ToText(std::string_view text) {
    TextString result;
    result.AssignBytes(text.data(), static_cast<int>(text.size()));
    return result;
}

bool IsWord(const TextString& line, const char* word) {
    return line.IsEqual(word, false);
}

bool StartsWithIf(const TextString& line) {
    return line.GetLength() >= 3 && ToText(line.GetView().substr(0, 3)).IsEqual("IF ", false);
}

bool IsComment(const TextString& line) {
    return line.IsEmpty() || line.GetAt(0) == ';' || line.GetAt(0) == '*';
}

}  // namespace

CFrelkAppDoc::CFrelkAppDoc(ControlFileHost& host) : host(host) {
    SetDefaults();
}

void CFrelkAppDoc::SetDefaults() {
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
        while (file.ReadLine(line) && ProcessLine(line.GetView())) {
        }
    } catch (const ExternalFileException& error) {
        Stop(std::string("Control File Error: ") + error.QuotedText().GetText());
    }
    FinishReading();
}

void CFrelkAppDoc::FinishReading() {
    if (!defaultChosen && !entries.empty()) {
        entries.front()->isDefault.SetBoolean(true);
        defaultEntry = entries.front().get();
    }
    if (entries.empty()) {
        host.ShowControlFileError("No SCRIPTs defined in control file");
    }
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

bool CFrelkAppDoc::ProcessLine(std::string_view text) {
    TextString line = ToText(text);
    line.Trim();
    const ConditionStack::ErrorReport report = [this](const std::string& message) {
        host.ShowControlFileError(message);
    };
    if (IsWord(line, "ENDIF")) {
        conditions.PopTop();
    } else if (IsWord(line, "ELSE")) {
        conditions.ToggleTop();
    } else if (StartsWithIf(line)) {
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
    rest.DeleteLeft(1);
    rest.Trim();
    const std::string keyword(keywordText.GetView());
    const std::string value(rest.GetView());
    if (keyword == "SCRIPT") {
        return AddEntry(value, line);
    }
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
    currentEntry = entries.back().get();
    return true;
}

bool CFrelkAppDoc::SetGlobal(const std::string& keyword, const std::string& value) {
    ControlValue* setting = nullptr;
    if (keyword == "TITLE") {
        setting = &title;
    } else if (keyword == "LOGFILE") {
        setting = &logFile;
    } else if (keyword == "ABOUT") {
        setting = &about;
    } else if (keyword == "TIMESTAMP") {
        setting = &timestamp;
    } else if (keyword == "QUIET") {
        setting = &quiet;
    } else if (keyword == "REGERROR" && value == "TRUE") {
        regError = true;
        return true;
    } else if (keyword == "LOGCLEAR") {
        setting = &logClear;
    } else if (keyword == "MAXLOGLINES") {
        setting = &maxLogLines;
    } else if (keyword == "MAXLOGSIZE") {
        setting = &maxLogSize;
    }
    if (setting == nullptr) {
        return false;
    }
    setting->SetRawText(value);
    return true;
}

bool CFrelkAppDoc::SetApplicationValue(const std::string& keyword, const std::string& value,
                                       const std::string& line) {
    ApplicationEntry& entry = *currentEntry;
    ControlValue* field = nullptr;
    if (keyword == "NAME") {
        field = &entry.name;
    } else if (keyword == "KEY") {
        if (entry.SetFunctionKey(value)) {
            return true;
        }
        return Stop("Illegal Accelerator Key Value: " + line);
    } else if (keyword == "CD") {
        field = &entry.currentDirectory;
    } else if (keyword == "INCLUDE") {
        field = &entry.includeDirectory;
    } else if (keyword == "ARG") {
        field = &entry.arguments;
    } else if (keyword == "HELP") {
        field = &entry.helpFile;
    } else if (keyword == "HELPNAME") {
        field = &entry.helpName;
    } else if (keyword == "AUTORUN") {
        field = &entry.autoRun;
    } else if (keyword == "INACTIVE") {
        field = &entry.inactive;
    } else if (keyword == "INVISIBLE") {
        field = &entry.invisible;
    } else if (keyword == "DEFAULT") {
        SetDefaultValue(value);
        return true;
    }
    if (field == nullptr) {
        return Stop("Illegal line read: " + line);
    }
    field->SetRawText(value);
    return true;
}

// The first entry declared the default keeps it: later DEFAULT lines are not stored.
void CFrelkAppDoc::SetDefaultValue(const std::string& value) {
    if (defaultChosen) {
        return;
    }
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
    if (!regError) {
        return ExpandRegistryReferences(text, nullptr);
    }
    return ExpandRegistryReferences(
        text, [this](const std::string& message) { host.ShowControlFileError(message); });
}

std::shared_ptr<ApplicationEntry> CFrelkAppDoc::GetDefaultEntryShared() const {
    for (const auto& entry : entries) {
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

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextString.h"
#include "programs/windowed/frelkapp/ApplicationEntry.h"
#include "programs/windowed/frelkapp/ConditionStack.h"
#include "programs/windowed/frelkapp/ControlValue.h"
#include "programs/windowed/frelkapp/DisplayQueue.h"

class ControlFileHost;

// The control file of FrelkApp: its global settings and its applications, read line by line
// ("KEYWORD = value", IF/ELSE/ENDIF blocks, registry references in values), and the queue on
// which the background run hands its output to the view. Read and changed on the
// user-interface thread only.
class CFrelkAppDoc final : public ValueExpander {
public:
    static constexpr int32_t kFirstApplicationCommand = 5000;
    static constexpr int32_t kFirstHelpCommand = 6000;
    // The applications one control file may define: one command id each below the help range.
    static constexpr size_t kMaxEntries = kFirstHelpCommand - kFirstApplicationCommand;
    // The longest line a control file may hold, in bytes.
    static constexpr int kMaxLineLength = 64 * 1024;

    explicit CFrelkAppDoc(ControlFileHost& host);

    // Stores the path as the control file name, then reads it.
    void LoadControlFile(const std::string& path);
    // Reads the file anew: defaults first, then every line up to the end or the first line in
    // error; the entries read so far stay. Then the default entry, the menus and, with AUTORUN,
    // the default application's start.
    void ReadControlFile(const std::string& path);
    void SetDefaults();
    // One line of the file; false when it stops the reading.
    bool ProcessLine(TextString line);

    std::string Expand(std::string_view text) const override;

    // Every entry, file order. A run may hold an entry beyond the next reading.
    const std::vector<std::shared_ptr<ApplicationEntry>>& GetEntries() const { return entries; }
    ApplicationEntry* GetDefaultEntry() const { return defaultEntry; }
    std::shared_ptr<ApplicationEntry> GetDefaultEntryShared() const;
    void SetDefaultEntry(ApplicationEntry* entry) { defaultEntry = entry; }
    ApplicationEntry* FindEntryByCommand(int32_t commandId) const;
    ApplicationEntry* FindEntryByHelpCommand(int32_t commandId) const;
    const std::string& GetControlFileName() const { return controlFileName; }
    DisplayQueue& GetDisplayQueue() { return displayQueue; }

    ControlValue title;
    ControlValue about;
    ControlValue logFile;
    ControlValue timestamp;
    ControlValue quiet;
    ControlValue logClear;
    ControlValue maxLogLines;
    ControlValue maxLogSize;
    bool regError = false;

private:
    // The line without its comments and blocks: keyword, '=' and value. False when it stops the
    // reading.
    bool ParseControlFileLine(const std::string& line);
    bool SetGlobal(const std::string& keyword, const std::string& value);
    bool SetApplicationValue(const std::string& keyword, const std::string& value,
                             const std::string& line);
    bool AddEntry(const std::string& scriptPath, const std::string& line);
    void SetDefaultValue(const std::string& value);
    // Steps after the lines: default entry, menus, AUTORUN, open blocks dropped.
    void FinishReading();
    // Shows the message of an error that stops the reading and refreshes the title; false.
    bool Stop(const std::string& message);

    ControlFileHost& host;
    std::string controlFileName;
    std::vector<std::shared_ptr<ApplicationEntry>> entries;
    ApplicationEntry* currentEntry = nullptr;
    ApplicationEntry* defaultEntry = nullptr;
    bool defaultChosen = false;
    ConditionStack conditions;
    DisplayQueue displayQueue;
};

#pragma once

#include <cstdint>

#include "foundation/StringList.h"
#include "foundation/TextString.h"

class MaskOutput;
class MaskPopupHost;
class MaskValues;

// The template of one mask and its interpreter. A run walks the template lines in order,
// replaces variable references (prefix + name + suffix) by values, writes ordinary lines to the
// output and obeys control lines: lines that begin with the control prefix ("+++" unless
// changed). Control lines set and count local variables (SET, ADD), repeat lines over numbers
// (FOR ... NEXT) or over the instances of a loop of the values (LOOP ... ENDLOOP), keep or drop
// lines by a logical condition (IF, ELSE, ENDIF), switch the output file (OUTPUT), copy files
// (INCLUDE), show a message (POPUP) and collect log lines (LOG).
class MaskTemplateEngine {
public:
    MaskTemplateEngine();
    MaskTemplateEngine(const MaskTemplateEngine&) = delete;
    MaskTemplateEngine& operator=(const MaskTemplateEngine&) = delete;
    ~MaskTemplateEngine();

    void SetControlPrefix(const TextString& text) { controlPrefix = text; }
    void SetPrefix(const TextString& text) { prefix = text; }
    void SetSuffix(const TextString& text) { suffix = text; }
    void SetPopupCaption(const TextString& text) { popupCaption = text; }

    void AddLine(const TextString& text);
    // Deletes every template line; the log lives only while one run is read out.
    void Clear();
    int32_t GetLineCount() const { return lines.GetCount(); }
    void ClearLog() { logLines.Clear(); }
    const StringList& GetLogLines() const { return logLines; }

    // Runs the template once; false with the message in errorText when a line was in error.
    // Whatever was written before the error stays written.
    bool Run(MaskValues& values, MaskOutput& output, MaskPopupHost* popupHost,
             TextString& errorText);

    const TextString& GetControlPrefix() const { return controlPrefix; }
    const TextString& GetPrefix() const { return prefix; }
    const TextString& GetSuffix() const { return suffix; }
    const TextString& GetPopupCaption() const { return popupCaption; }
    const StringList& GetLines() const { return lines; }
    void AddLogLine(const TextString& text);

private:
    TextString controlPrefix;
    TextString suffix;
    TextString prefix;
    TextString popupCaption;
    StringList lines;
    StringList logLines;
};

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "language/FamilyState.h"
#include "language/InputWindowInterface.h"

class ActionEnvironment;
class InputItem;
class TextString;

// The run's INPUT window: it collects texts, edit fields, flags and choices (and the value
// prompts of variables read before they were set) and asks for all of them at INPUT NOW: in
// windows mode in one dialog of the object editor, on the console otherwise, and in
// background mode not at all (a warning line per item).
class InputWindow final : public FamilyState, public InputWindowInterface {
public:
    static constexpr const char* kDefaultTitle = "Frelk Input";

    explicit InputWindow(ActionEnvironment& environment);
    ~InputWindow() override;

    void SetTitle(const char* text) { title = text; }
    void SetHelpText(const char* text) { helpText = text; }
    void AddText(const char* text);
    void AddField(ScriptVariable* variable, const char* prompt, bool file, const char* suffix,
                  bool number, bool password, bool multiLine, int32_t lines) override;
    void AddFlag(ScriptVariable* variable, const char* prompt);
    void AddSelect(ScriptVariable* target, const char* prompt, ScriptVariable* source, bool combo,
                   bool list, bool radio, bool many);
    void SetCancelVariable(ScriptVariable* variable) { cancelVariable = variable; }
    ScriptVariable* GetCancelVariable() const override { return cancelVariable; }
    bool Show() override;

    // ---- Console prompting ----

    // Writes the text (backslash sequences resolved) in lines of at most 72 characters, cut
    // at blanks where possible; an empty text writes no line.
    void WrapToConsole(const std::string& text);
    // Asks "prompt (value): " and replaces the value by a non-empty answer; false when the
    // answer was empty (the value stays).
    bool AskOnConsole(const std::string& prompt, std::string& value, bool hidden);

private:
    bool RunDialog();

    ActionEnvironment& environment;
    std::vector<std::unique_ptr<InputItem>> items;
    std::string title = kDefaultTitle;
    std::string helpText;
    std::string fontName = "MS Sans Serif";
    int32_t fontSize = 90;
    ScriptVariable* cancelVariable = nullptr;
};

#pragma once

#include <cstdint>
#include <string>

class EditorFrame;
class InputValueStore;
class InputWindow;
class ScriptVariable;

// One item that INPUT collects until INPUT NOW: it adds its controls to the dialog, or asks
// for its value on the console.
class InputItem {
public:
    InputItem() = default;
    InputItem(const InputItem&) = delete;
    InputItem& operator=(const InputItem&) = delete;
    virtual ~InputItem() = default;

    virtual void AddToDialog(EditorFrame& frame, InputValueStore& store) = 0;
    virtual void AskOnConsole(InputWindow& window) = 0;
    // What the background-mode warning names.
    virtual std::string Name() const { return {}; }
};

// A line of text.
class InputTextItem final : public InputItem {
public:
    explicit InputTextItem(std::string text) : text(std::move(text)) {}
    void AddToDialog(EditorFrame& frame, InputValueStore& store) override;
    void AskOnConsole(InputWindow& window) override;

private:
    std::string text;
};

// An edit field for a variable. A file field is neither a number nor a password field, a
// password field no file field, and a multi-line field none of the three.
class InputEditItem final : public InputItem {
public:
    struct Kind {
        bool file = false;
        bool number = false;
        bool password = false;
        bool multiLine = false;
    };
    InputEditItem(ScriptVariable* variable, std::string prompt, std::string suffix, Kind kind,
                  int32_t lines);
    void AddToDialog(EditorFrame& frame, InputValueStore& store) override;
    void AskOnConsole(InputWindow& window) override;
    std::string Name() const override { return prompt; }

private:
    ScriptVariable* variable;
    std::string prompt;
    std::string suffix;
    Kind kind;
    int32_t lines;
};

// A yes/no flag for a variable: "TRUE" or "FALSE".
class InputFlagItem final : public InputItem {
public:
    InputFlagItem(ScriptVariable* variable, std::string prompt)
        : variable(variable), prompt(std::move(prompt)) {}
    void AddToDialog(EditorFrame& frame, InputValueStore& store) override;
    void AskOnConsole(InputWindow& window) override;
    std::string Name() const override { return prompt; }

private:
    ScriptVariable* variable;
    std::string prompt;
};

// A choice of the lines of the source variable for the target variable.
class InputSelectItem final : public InputItem {
public:
    struct Kind {
        bool combo = false;
        bool list = false;
        bool radio = false;
        bool many = false;
    };
    InputSelectItem(ScriptVariable* target, std::string prompt, ScriptVariable* source, Kind kind)
        : target(target), source(source), prompt(std::move(prompt)), kind(kind) {}
    void AddToDialog(EditorFrame& frame, InputValueStore& store) override;
    void AskOnConsole(InputWindow& window) override;
    std::string Name() const override { return prompt; }

private:
    void AskMany(InputWindow& window, const std::string& heading);
    void AskOne(InputWindow& window);

    ScriptVariable* target;
    ScriptVariable* source;
    std::string prompt;
    Kind kind;
};

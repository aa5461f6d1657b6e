#pragma once

#include <QString>

class QWidget;

// What a file choice asks for: the open or the save style, the default extension with its
// filter description, and the title.
struct FileChoice {
    bool save = false;
    const char* extension = "";
    const char* description = "";
    const char* title = "";
};

// The console's message boxes and file dialogs, which the tests replace to answer them.
class UiPrompts {
public:
    virtual ~UiPrompts() = default;
    // A message box with the warning icon and an OK button, owned by the widget.
    virtual void ShowWarning(QWidget* owner, const QString& text, const QString& title) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* owner, const QString& text, const QString& title) = 0;
    // A file dialog starting at the path; on OK the chosen path replaces it and the result is
    // true.
    virtual bool BrowseForFile(QWidget* owner, QString& path, const FileChoice& choice) = 0;
};

// The prompts on Qt's message boxes and file dialogs.
class QtUiPrompts final : public UiPrompts {
public:
    void ShowWarning(QWidget* owner, const QString& text, const QString& title) override;
    bool AskYesNo(QWidget* owner, const QString& text, const QString& title) override;
    bool BrowseForFile(QWidget* owner, QString& path, const FileChoice& choice) override;
};

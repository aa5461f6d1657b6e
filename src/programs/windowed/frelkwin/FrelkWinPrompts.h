#pragma once

#include <QString>

class QDialog;
class QWidget;

// A file dialog's settings: its style, the path it starts at, the extension and descriptions of
// its two filters (no first filter without an extension) and its title.
struct FileChoice {
    bool save = false;
    QString start;
    QString extension;
    QString description;
    QString allDescription;
    QString title;
};

// The boxes and dialogs that FrelkWin shows and waits for. The program shows them on the
// screen; tests answer them.
class FrelkWinPrompts {
public:
    virtual ~FrelkWinPrompts() = default;

    // A box with the warning icon.
    virtual void ShowWarning(QWidget* owner, const QString& caption, const QString& text) = 0;
    // A box with the question icon and Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    // The chosen path; empty when the dialog was cancelled.
    virtual QString ChooseFile(QWidget* owner, const FileChoice& choice) = 0;
    // Shows the dialog modally; true when it was accepted.
    virtual bool ShowModal(QDialog& dialog) = 0;
};

// The prompts on the screen: message boxes, file dialogs and modal dialogs of Qt.
class ScreenPrompts final : public FrelkWinPrompts {
public:
    void ShowWarning(QWidget* owner, const QString& caption, const QString& text) override;
    bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    QString ChooseFile(QWidget* owner, const FileChoice& choice) override;
    bool ShowModal(QDialog& dialog) override;
};

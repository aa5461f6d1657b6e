#pragma once

#include <QString>

class QWidget;

// What FrelkApp asks of the user and the desktop: message boxes, the file to save the log in,
// the About box and help files. The program uses QtFrelkAppPrompts; tests answer themselves.
class FrelkAppPrompts {
public:
    enum class Icon { None, Warning, Question };

    virtual ~FrelkAppPrompts() = default;

    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text,
                             Icon icon) = 0;
    // The file to save the log in; empty when the user cancels.
    virtual QString AskSaveLogFile(QWidget* parent) = 0;
    virtual void ShowAbout(QWidget* parent, const QString& title, const QString& text) = 0;
    // Opens a help file (HTML help or a plain help file); false when nothing could show it.
    virtual bool OpenHelp(const QString& path, bool htmlHelp) = 0;
};

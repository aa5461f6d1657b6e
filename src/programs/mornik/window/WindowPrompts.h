#pragma once

#include <QString>
#include <optional>
#include <string>

#include "programs/mornik/UserNotice.h"

class QDialog;
class QWidget;

namespace mornik {

// A file dialog's settings.
struct FileChoice {
    bool save = false;
    QString title;
    QString defaultSuffix;
    QString filter;  // Qt's form: "Name (*.sql);;All files (*)"
    QString name;
};

// How the windows ask the user: modal dialogs, file dialogs, message boxes and the wait
// cursor. Tests put a recording stand-in in its place.
class WindowPrompts : public UserNotice {
public:
    void Warn(const std::string& text, const std::string& caption) override;
    void BeginWait() override;
    void EndWait() override;

    // Runs the dialog modally; its result code.
    virtual int Run(QDialog& dialog);
    // The chosen path, none when the user cancels.
    virtual std::optional<std::string> ChooseFile(QWidget* parent, const FileChoice& choice);
};

}  // namespace mornik

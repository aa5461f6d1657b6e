/*
 * Puts FrelkWin's questions on the screen as blocking Qt boxes and dialogs, and reduces each
 * answer to a bool or a path.
 */
#include "programs/windowed/frelkwin/FrelkWinPrompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The dialog's filters: "description (*.ext)" when there is an extension, then
// "allDescription (*)" when there is such a description.
QString FilterOf(const FileChoice& choice) {
    // Qt separates filters with ";;": extension "log" with "Log files" and "All files" gives "Log
    // files (*.log);;All files (*)".
    QStringList filters;
    if (!choice.extension.isEmpty()) {
        filters << choice.description + " (*." + choice.extension + ")";
    }
    if (!choice.allDescription.isEmpty()) {
        filters << choice.allDescription + " (*)";
    }
    return filters.join(";;");
}

}  // namespace

void ScreenPrompts::ShowWarning(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox::warning(owner, caption, text);
}

bool ScreenPrompts::AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    // Only Yes counts as agreement; closing the box gives false.
    return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QString ScreenPrompts::ChooseFile(QWidget* owner, const FileChoice& choice) {
    QFileDialog dialog(owner, choice.title, choice.start, FilterOf(choice));
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog accepts a name that does not exist yet, an open dialog only an existing file.
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.extension.isEmpty()) {
        // Qt adds this suffix to a typed name that has none.
        dialog.setDefaultSuffix(choice.extension);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}

bool ScreenPrompts::ShowModal(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

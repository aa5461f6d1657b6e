/*
 * Implements the console's prompts with Qt's modal dialogs, so each call returns after the user
 * has answered.
 */
#include "programs/windowed/frelkconsole/UiPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

void QtUiPrompts::ShowWarning(QWidget* owner, const QString& text, const QString& title) {
    // Qt takes the title before the text, the reverse of this interface.
    QMessageBox::warning(owner, title, text);
}

bool QtUiPrompts::AskYesNo(QWidget* owner, const QString& text, const QString& title) {
    return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool QtUiPrompts::BrowseForFile(QWidget* owner, QString& path, const FileChoice& choice) {
    QFileDialog dialog(owner, QString::fromUtf8(choice.title), path);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a new file, while opening requires one that exists.
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Completes a name typed without an extension: with "log", "out" becomes "out.log".
    dialog.setDefaultSuffix(QString::fromUtf8(choice.extension));
    dialog.setNameFilters(
        {QString("%1 (*.%2)")
             .arg(QString::fromUtf8(choice.description), QString::fromUtf8(choice.extension)),
         "All files (*)"});
    // On cancel the caller's path is left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    path = dialog.selectedFiles().constFirst();
    return true;
}

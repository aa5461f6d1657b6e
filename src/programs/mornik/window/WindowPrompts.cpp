/*
 * Puts the user's prompts on Qt's own dialogs and cursor. Warn, Run and ChooseFile block until the
 * user has answered, while Qt keeps handling events.
 */
#include "programs/mornik/window/WindowPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace mornik {

void WindowPrompts::Warn(const std::string& text, const std::string& caption) {
    QMessageBox::warning(QApplication::focusWidget(), QString::fromStdString(caption),
                         QString::fromStdString(text));
}

void WindowPrompts::BeginWait() {
    // Qt keeps override cursors on a stack, so each BeginWait needs its own EndWait; after two
    // begins, one end still leaves the wait cursor showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void WindowPrompts::EndWait() {
    QApplication::restoreOverrideCursor();
}

int WindowPrompts::Run(QDialog& dialog) {
    return dialog.exec();
}

std::optional<std::string> WindowPrompts::ChooseFile(QWidget* parent, const FileChoice& choice) {
    QFileDialog dialog(parent, choice.title, QString(), choice.filter);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet, opening may not. Both modes yield a single
    // file, hence the front of the list below.
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(choice.defaultSuffix);
    dialog.selectFile(choice.name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace mornik

/*
 * Answers the application's prompts with modal dialogs, each of which blocks its caller until the
 * user closes it, and hands help files to the desktop.
 */
#include "programs/windowed/frelkapp/QtFrelkAppPrompts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "foundation/BrowseForFile.h"
#include "foundation/TextString.h"
#include "programs/windowed/frelkapp/ApplicationAboutDialog.h"

namespace {

QMessageBox::Icon BoxIcon(FrelkAppPrompts::Icon icon) {
    switch (icon) {
        case FrelkAppPrompts::Icon::Warning:
            return QMessageBox::Warning;
        case FrelkAppPrompts::Icon::Question:
            return QMessageBox::Question;
        default:
            return QMessageBox::NoIcon;
    }
}

// "Log files (*.log)|*.log|All files (*.*)|*.*||" as Qt's filter list.
QString SaveFilter() {
    TextString filter;
    GetBrowseFilter("log", "Log files", "All files", filter);
    // The sample above splits into four parts once the empty ones are skipped. Descriptions stand
    // at indexes 0 and 2, giving "Log files (*.log);;All files (*.*)"; Qt reads the patterns from
    // the parentheses, so the separate ones are dropped.
    QStringList filters = QString::fromUtf8(filter.GetText()).split('|', Qt::SkipEmptyParts);
    QStringList descriptions;
    for (int i = 0; i < filters.size(); i += 2) {
        descriptions << filters[i];
    }
    return descriptions.join(";;");
}

}  // namespace

void QtFrelkAppPrompts::ShowMessage(QWidget* parent, const QString& title, const QString& text,
                                    Icon icon) {
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString QtFrelkAppPrompts::AskSaveLogFile(QWidget* parent) {
    QFileDialog dialog(parent, "Save Log in this file", QString(), SaveFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "run" becomes "run.log".
    dialog.setDefaultSuffix("log");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}

void QtFrelkAppPrompts::ShowAbout(QWidget* parent, const QString& title, const QString& text) {
    ApplicationAboutDialog dialog(title, text, parent);
    dialog.exec();
}

bool QtFrelkAppPrompts::OpenHelp(const QString& path, bool) {
    // The HTML flag is not needed, since the desktop picks the program by the file itself. A false
    // result makes CMainFrame show its warning.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

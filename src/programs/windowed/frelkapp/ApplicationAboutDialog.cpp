/*
 * Stacks a centred title, a read-only text and an OK button in a dialog. The widgets and the
 * layout get the dialog as parent, so Qt deletes them with it.
 */
#include "programs/windowed/frelkapp/ApplicationAboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ApplicationAboutDialog::ApplicationAboutDialog(const QString& title, const QString& text,
                                               QWidget* parent)
    : QDialog(parent), titleLabel(new QLabel(title, this)), information(new QPlainTextEdit(this)) {
    setWindowTitle("About " + title);
    titleLabel->setAlignment(Qt::AlignCenter);
    QString lines = text;
    // The text box gets one line break for each CR LF pair: "A\r\nB" becomes "A\nB", and
    // GetInformationText returns that form, not the text passed in.
    lines.replace("\r\n", "\n");
    information->setPlainText(lines);
    information->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addWidget(information);
    layout->addWidget(buttons);
    resize(480, 360);
}

QString ApplicationAboutDialog::GetTitleText() const {
    return titleLabel->text();
}

QString ApplicationAboutDialog::GetInformationText() const {
    return information->toPlainText();
}

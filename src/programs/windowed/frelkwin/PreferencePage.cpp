/*
 * Builds the rows of a preference page and moves values between its edits and plain C++ types. A
 * derived page calls the Add methods in the order the rows should appear and keeps the returned
 * pointers, while Qt's parent links own the controls. Integer edits are checked twice, by a
 * validator during typing and by TakeInteger when the value is read.
 */
#include "programs/windowed/frelkwin/PreferencePage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "platform/text/DecimalReading.h"

PreferencePage::PreferencePage(const QString& caption, FrelkWinPrompts& prompts, QWidget* parent)
    : QWidget(parent), prompts(prompts), form(new QFormLayout(this)) {
    setWindowTitle(caption);
}

QCheckBox* PreferencePage::AddCheckBox(const char* preference, const QString& text) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(preference);
    form->addRow(box);
    return box;
}

QLineEdit* PreferencePage::AddEdit(const char* preference, const QString& label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(preference);
    form->addRow(new QLabel(label, this));
    form->addRow(edit);
    return edit;
}

QLineEdit* PreferencePage::AddIntegerEdit(const char* preference, const QString& label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(preference);
    // The validator still lets unfinished text such as "" or "-" stand in the edit, so TakeInteger
    // has to be able to fail.
    edit->setValidator(new QIntValidator(edit));
    form->addRow(label, edit);
    return edit;
}

QLineEdit* PreferencePage::AddBrowsedEdit(const char* preference, const QString& label,
                                          const FileChoice& choice) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(preference);
    auto* button = new QPushButton("...", this);
    // The button's name is derived from the edit's: "Editor" gives "EditorBrowse".
    button->setObjectName(QString(preference) + "Browse");
    button->setFixedWidth(button->fontMetrics().horizontalAdvance("....") + 16);
    auto* line = new QHBoxLayout;
    line->addWidget(edit);
    line->addWidget(button);
    form->addRow(new QLabel(label, this));
    form->addRow(line);
    // The choice is captured by value because the handler runs long after the caller's object is
    // gone.
    connect(button, &QPushButton::clicked, this, [this, edit, choice] {
        FileChoice current = choice;
        // Read at the click, so the dialog starts at what the edit holds now, not at what it was
        // filled with.
        current.start = edit->text();
        const QString path = prompts.ChooseFile(this, current);
        // An empty path means the dialog was cancelled; the edit then keeps its text.
        if (!path.isEmpty()) {
            edit->setText(path);
        }
    });
    return edit;
}

void PreferencePage::AddNote(const QString& text) {
    form->addRow(new QLabel(text, this));
}

void PreferencePage::SetText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}

std::string PreferencePage::TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

void PreferencePage::SetInteger(QLineEdit* edit, int32_t number) {
    edit->setText(QString::number(number));
}

bool PreferencePage::TakeInteger(const QLineEdit* edit, int32_t& number) {
    int64_t value = 0;
    // The int32_t limits given here make the cast below lossless, and the number is written only
    // after a successful reading.
    if (!platform::ReadIntegerText(edit->text().toStdString(), std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max(), value)) {
        return false;
    }
    number = static_cast<int32_t>(value);
    return true;
}

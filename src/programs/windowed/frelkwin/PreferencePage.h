#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "programs/windowed/frelkwin/FrelkWinPrompts.h"

class QCheckBox;
class QFormLayout;
class QLineEdit;

// What both preference pages are made of: check boxes, text and integer edits with their
// labels, and "..." buttons that choose a file for an edit. Each control is named after the
// preference it edits.
class PreferencePage : public QWidget {
    Q_OBJECT

public:
    PreferencePage(const QString& caption, FrelkWinPrompts& prompts, QWidget* parent);

protected:
    QCheckBox* AddCheckBox(const char* preference, const QString& text);
    QLineEdit* AddEdit(const char* preference, const QString& label);
    QLineEdit* AddIntegerEdit(const char* preference, const QString& label);
    // An edit with a "..." button beside it: the dialog starts at the edit's text, and a chosen
    // path replaces it.
    QLineEdit* AddBrowsedEdit(const char* preference, const QString& label,
                              const FileChoice& choice);
    void AddNote(const QString& text);

    static void SetText(QLineEdit* edit, const std::string& text);
    static std::string TextOf(const QLineEdit* edit);
    static void SetInteger(QLineEdit* edit, int32_t number);
    // False when the edit holds no integer; the number is then left alone.
    static bool TakeInteger(const QLineEdit* edit, int32_t& number);

private:
    FrelkWinPrompts& prompts;
    QFormLayout* form;
};

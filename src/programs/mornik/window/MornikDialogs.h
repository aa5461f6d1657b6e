/*
 * Declares the tool's dialogs on a shared base. The widgets of a dialog are public members, so
 * code outside can fill and read them, while the objects it works on are private references. A
 * dialog owns none of those documents, entries, type names or prompts, so they must stay alive
 * until it is gone. Dialogs that may have to ask or warn are given a WindowPrompts for that.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mornik {

// Declarations are enough here, since the dialogs hold only references to these types; the full
// headers are needed where the methods are defined.
class CMornikDoc;
class DataTypeNames;
class TableEntry;
class TableListOwner;
class WindowPrompts;

// A dialog of the tool: light grey with black text.
class MornikDialog : public QDialog {
public:
    MornikDialog(QWidget* parent, const char* title);

protected:
    QPushButton* AddButton(const char* text, bool isDefault = false);
};

// A statement editor: Enter works the dialog's default button, Ctrl+Enter makes a line break.
class StatementEditor : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // The text with CR LF line ends shown with the editor's own.
    void ShowText(const std::string& text);
    // Line breaks come out as plain LF and the characters as UTF-8.
    std::string Text() const { return toPlainText().toStdString(); }

protected:
    // QPlainTextEdit would take Enter as a line break itself, and the dialog would never see the
    // key for its default button.
    void keyPressEvent(QKeyEvent* event) override;
};

class OpenConnectionDialog : public MornikDialog {
public:
    explicit OpenConnectionDialog(QWidget* parent);

    std::string Source() const { return source.currentText().toStdString(); }
    std::string User() const { return user.text().toStdString(); }
    std::string Password() const { return password.text().toStdString(); }

    // Held by value: members are destroyed before the QDialog base, so the widgets leave their
    // parent before it deletes its remaining children.
    QComboBox source;
    QLineEdit user;
    QLineEdit password;
    QPushButton* open;
};

class SqlErrorDialog : public MornikDialog {
public:
    SqlErrorDialog(QWidget* parent, const std::string& message);

    QLabel message;
    QPushButton* continueExecution;
};

class ExecuteDialog : public MornikDialog {
public:
    ExecuteDialog(CMornikDoc& document, TableListOwner& owner, WindowPrompts& prompts,
                  QWidget* parent);

    void Browse();
    void ReadSource();
    void SaveSource();
    void ExecuteSql();
    void ShowResult();

    QLabel sourceLine;
    QLineEdit fileName;
    StatementEditor editor;
    QPushButton* execute;

private:
    CMornikDoc& document;
    TableListOwner& owner;
    WindowPrompts& prompts;
};

class TableLookupDialog : public MornikDialog {
public:
    TableLookupDialog(CMornikDoc& document, WindowPrompts& prompts, QWidget* parent);

    void FetchTables();
    void ShowColumns();

    QLineEdit qualifier;
    QLineEdit owner;
    QLineEdit name;
    QComboBox tables;
    QLabel count;
    QPushButton* showColumns;

private:
    void Refresh();

    CMornikDoc& document;
    WindowPrompts& prompts;
};

class ColumnsDialog : public MornikDialog {
public:
    ColumnsDialog(TableEntry& entry, DataTypeNames& types, WindowPrompts& prompts, QWidget* parent);

    void SelectAll(bool chosen);
    void MakeCreateTable();
    void MakeSelect();
    void SaveInFile();

    QCheckBox quoteNames;
    QCheckBox noBreaks;
    QListWidget columns;
    StatementEditor editor;

private:
    void TakeSelection();

    TableEntry& entry;
    DataTypeNames& types;
    WindowPrompts& prompts;
};

class DataTypeDialog : public MornikDialog {
public:
    DataTypeDialog(DataTypeNames& types, WindowPrompts& prompts, QWidget* parent);

    void LoadFromFile();
    void SaveToFile();
    void ResetToDefaults();
    // QDialog's accept and reject both come through done, so this override sees either way of
    // closing.
    void done(int result) override;

    // The box of an SQL type code.
    QLineEdit& Box(int16_t code);
    QLineEdit notNull;
    QLineEdit null;

    // Sizes typeBoxes, so a further type needs this count raised together with its box.
    static constexpr size_t kTypeCount = 18;

private:
    void ShowNames();
    void TakeNames();

    DataTypeNames& types;
    WindowPrompts& prompts;
    std::array<QLineEdit, kTypeCount> typeBoxes;
};

class AboutDialog : public MornikDialog {
public:
    explicit AboutDialog(QWidget* parent);
};

}  // namespace mornik

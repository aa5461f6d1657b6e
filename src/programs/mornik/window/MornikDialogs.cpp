/*
 * Builds the program's modal dialogs and passes their input on to the document, the table catalog,
 * the data type names and the settings. Most buttons call a method that moves text between the
 * boxes and one of those objects, so the dialogs keep little state of their own. Dialogs opened
 * from other dialogs, file choosers and warnings go through WindowPrompts. The path from a table
 * to a statement runs from the lookup dialog, which chooses a catalog entry, to the columns
 * dialog, which marks its columns and generates SQL. Boxes that are members become children of
 * their dialog through its layout, yet are destroyed as members before the base class deletes the
 * remaining children.
 */
#include "programs/mornik/window/MornikDialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "programs/mornik/CMornikDoc.h"
#include "programs/mornik/DataTypeNames.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/MornikSettings.h"
#include "programs/mornik/StatementTexts.h"
#include "programs/mornik/TableEntry.h"
#include "programs/mornik/window/WindowPrompts.h"

namespace mornik {

namespace {

constexpr const char* kLineBreakNote = "Note: Use Ctrl+ENTER to insert line breaks";

// The boxes of the data type dialog in the order they are laid out.
struct TypeLabel {
    const char* label;
    int16_t code;
};
// Entry n belongs to typeBoxes[n], and its code is the key passed to DataTypeNames, so reordering
// moves label, box and code together. Codes can be negative and therefore never serve as an index.
// If kTypeCount were raised without adding a row here, the last label would be a null pointer.
constexpr std::array<TypeLabel, DataTypeDialog::kTypeCount> kTypeLabels{{{"Date:", 9},
                                                                         {"Time:", 10},
                                                                         {"Timestamp:", 11},
                                                                         {"Char:", 1},
                                                                         {"Varchar:", 12},
                                                                         {"Long varchr.:", -1},
                                                                         {"Bigint:", -5},
                                                                         {"Tinyint:", -6},
                                                                         {"Smallint:", 5},
                                                                         {"Integer:", 4},
                                                                         {"Real:", 7},
                                                                         {"Float:", 6},
                                                                         {"Double:", 8},
                                                                         {"Decimal:", 3},
                                                                         {"Numeric:", 2},
                                                                         {"Binary:", -2},
                                                                         {"Varbinary:", -3},
                                                                         {"Long varbin.:", -4}}};

QString QtText(const std::string& text) {
    return QString::fromStdString(text);
}

// Writes a text box's setting at each change.
void KeepInSettings(QLineEdit& box, const char* name) {
    box.setText(QtText(MornikSettings().ReadText(name, "")));
    QObject::connect(&box, &QLineEdit::textChanged, &box, [name](const QString& text) {
        MornikSettings().WriteText(name, text.toStdString());
    });
}

}  // namespace

// Text colour is set along with the background so that labels stay readable on the grey under a
// dark desktop theme.
MornikDialog::MornikDialog(QWidget* parent, const char* title) : QDialog(parent) {
    setWindowTitle(title);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(192, 192, 192));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
}

// Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
// take Enter. Switching this off for the others leaves Enter to the one button made default. The
// dialog is the parent and deletes the button.
QPushButton* MornikDialog::AddButton(const char* text, bool isDefault) {
    auto* button = new QPushButton(text, this);
    button->setDefault(isDefault);
    button->setAutoDefault(isDefault);
    return button;
}

// Each CR LF pair becomes one line feed, so a statement made with Windows line ends shows single
// breaks.
void StatementEditor::ShowText(const std::string& text) {
    QString shown = QtText(text);
    shown.replace("\r\n", "\n");
    setPlainText(shown);
}

// Enter without Ctrl, from the main keys or the keypad, is ignored so that it travels up to the
// dialog and presses its default button, such as Execute SQL. A dialog without a default button
// does nothing on it. Shift+Enter counts as plain Enter here.
void StatementEditor::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QPlainTextEdit::keyPressEvent(event);
    } else if (event->modifiers() & Qt::ControlModifier) {
        insertPlainText("\n");
    } else {
        event->ignore();
    }
}

OpenConnectionDialog::OpenConnectionDialog(QWidget* parent)
    : MornikDialog(parent, "Open ODBC connection") {
    source.setEditable(true);
    // Without the completion of the typed text, which would take an Enter that completes a
    // selected name for itself: Enter opens the source in the box.
    source.setCompleter(nullptr);
    source.setInsertPolicy(QComboBox::InsertAlphabetically);
    QStringList names;
    // Each call yields one more name and an empty optional ends the loop; the names are sorted
    // once complete.
    while (const std::optional<std::string> name = DbEnvironment::Instance().NextDataSource()) {
        names << QtText(*name);
    }
    names.sort();
    source.addItems(names);
    // Must follow addItems: filling an empty combo box selects its first item and puts that name
    // in the edit field. The remembered source need not be in the list.
    source.setEditText(QtText(MornikSettings().ReadText("ODBCsource", "")));
    password.setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow("ODBC source name:", &source);
    form->addRow("Userid or blank:", &user);
    form->addRow("Password or blank:", &password);
    open = AddButton("&Open", true);
    QPushButton* cancel = AddButton("&Cancel");
    connect(open, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The buttons were made first and would otherwise take the focus: the user types the
    // source name at once.
    source.setFocus();
}

// Accepted means go on with the script. Cancel, Escape and the close box all give Rejected, which
// ErrorDialogPrompt turns into false.
SqlErrorDialog::SqlErrorDialog(QWidget* parent, const std::string& text)
    : MornikDialog(parent, "SQL error"), message(QtText(text)) {
    message.setWordWrap(true);
    continueExecution = AddButton("Continue execution", true);
    QPushButton* cancel = AddButton("Cancel");
    connect(continueExecution, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&message);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(continueExecution);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// The dialog stays open while statements run and results are shown; Return merely closes it, and
// the caller ignores the result.
ExecuteDialog::ExecuteDialog(CMornikDoc& document, TableListOwner& owner, WindowPrompts& prompts,
                             QWidget* parent)
    : MornikDialog(parent, "Execute SQL commands"),
      sourceLine(QtText("ODBC source: " + document.SourceName())),
      document(document),
      owner(owner),
      prompts(prompts) {
    KeepInSettings(fileName, "SqlFilename");
    QPushButton* browse = AddButton("...");
    QPushButton* read = AddButton("&Read source file");
    QPushButton* save = AddButton("&Save source file");
    execute = AddButton("&Execute SQL", true);
    QPushButton* show = AddButton("Show SELECT &result");
    QPushButton* close = AddButton("&Return");
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(read, &QPushButton::clicked, this, [this] { ReadSource(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveSource(); });
    connect(execute, &QPushButton::clicked, this, [this] { ExecuteSql(); });
    connect(show, &QPushButton::clicked, this, [this] { ShowResult(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Four columns: the wide rows for the source line, the editor and the note span them all,
    // while the file name takes the middle two.
    auto* layout = new QGridLayout(this);
    layout->addWidget(&sourceLine, 0, 0, 1, 4);
    layout->addWidget(new QLabel("SQL source filename:", this), 1, 0);
    layout->addWidget(&fileName, 1, 1, 1, 2);
    layout->addWidget(browse, 1, 3);
    layout->addWidget(read, 2, 0);
    layout->addWidget(save, 2, 1);
    layout->addWidget(&editor, 3, 0, 1, 4);
    layout->addWidget(new QLabel(kLineBreakNote, this), 4, 0, 1, 4);
    layout->addWidget(execute, 5, 0);
    layout->addWidget(show, 5, 1);
    layout->addWidget(close, 5, 3);
}

void ExecuteDialog::Browse() {
    const std::optional<std::string> chosen = prompts.ChooseFile(
        this, {false, "Open", "sql", "SQL source (*.sql);;All files (*)", fileName.text()});
    if (chosen) {
        // Setting the text fires textChanged, so a chosen file is also stored as SqlFilename
        // through KeepInSettings.
        fileName.setText(QtText(*chosen));
    }
}

// The file goes into the document's script first and the editor is refilled from there, which
// replaces whatever was typed.
void ExecuteDialog::ReadSource() {
    document.Script().ReadFile(fileName.text().toStdString());
    editor.ShowText(document.Script().ToText());
}

// WriteFile receives only a name and writes the script's own content, so the editor's text has to
// be put into the script before it.
void ExecuteDialog::SaveSource() {
    document.Script().SetFromText(editor.Text());
    document.Script().WriteFile(fileName.text().toStdString());
}

// Runs the text as it stands in the editor, whether or not it was saved. The prompt object lives
// on the stack and is lent to the document for the duration of this call.
void ExecuteDialog::ExecuteSql() {
    // The execution loop asks through the SQL error dialog.
    class ErrorDialogPrompt : public SqlErrorPrompt {
    public:
        ErrorDialogPrompt(WindowPrompts& prompts, QWidget* parent)
            : prompts(prompts), parent(parent) {}
        // Blocks the running script until the user answers; true lets it continue with the
        // statements that follow.
        bool ContinueAfter(const std::string& message) override {
            SqlErrorDialog dialog(parent, message);
            return prompts.Run(dialog) == QDialog::Accepted;
        }

    private:
        WindowPrompts& prompts;
        QWidget* parent;
    } errorPrompt(prompts, this);
    document.ExecuteScript(editor.Text(), errorPrompt);
}

// The owner is the view, which creates the table window when the document asks for one.
void ExecuteDialog::ShowResult() {
    document.ShowResult(owner);
}

TableLookupDialog::TableLookupDialog(CMornikDoc& document, WindowPrompts& prompts, QWidget* parent)
    : MornikDialog(parent, "Table Lookup"), document(document), prompts(prompts) {
    KeepInSettings(qualifier, "TableQualifier");
    KeepInSettings(owner, "TableOwner");
    KeepInSettings(name, "TableName");
    QPushButton* fetch = AddButton("&Fetch table names from database");
    showColumns = AddButton("&Show column names in this table", true);
    QPushButton* cancel = AddButton("&Cancel");
    connect(fetch, &QPushButton::clicked, this, [this] { FetchTables(); });
    connect(showColumns, &QPushButton::clicked, this, [this] { ShowColumns(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from a user's choice only, so the setCurrentIndex in Refresh does
    // not choose a table. A position in the box equals the position in Entries, because Refresh
    // adds them in that order. Inside the lambda, this-> is needed since the constructor's
    // parameter hides the member of the same name.
    connect(&tables, &QComboBox::activated, this, [this](int index) {
        const auto& entries = this->document.Catalog().Entries();
        if (index >= 0 && static_cast<size_t>(index) < entries.size()) {
            this->document.Catalog().ChooseTable(entries[static_cast<size_t>(index)].get());
        }
    });

    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(
        "You can limit the number of fetched table names by entering a mask in one or more of "
        "the boxes below. ",
        this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addWidget(new QLabel(
        "You can use the SQL mask characters % (percent) and _ (underscore) in the masks.", this));
    auto* form = new QFormLayout;
    form->addRow("Qualifier:", &qualifier);
    form->addRow("Owner:", &owner);
    form->addRow("Name:", &name);
    layout->addLayout(form);
    layout->addWidget(fetch);
    layout->addWidget(new QLabel("Table or view to examine:", this));
    layout->addWidget(&tables);
    layout->addWidget(&count);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showColumns);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Shows tables the catalog already holds, so an earlier fetch and its chosen table reappear
    // when the dialog is opened again.
    Refresh();
}

// Rebuilds the box from the catalog, which holds the actual choice.
void TableLookupDialog::Refresh() {
    tables.clear();
    int chosen = -1;
    for (const auto& entry : document.Catalog().Entries()) {
        if (entry->IsChosen()) {
            // Taken before the item is added, so the count equals the index it is about to get:
            // with two items present, the third gets index 2.
            chosen = tables.count();
        }
        tables.addItem(QtText(entry->FullName()));
    }
    // Adding to an empty combo box selects the first item by itself. Setting -1 when nothing is
    // chosen clears that, so the box does not show a table for which ShowColumns would still warn.
    tables.setCurrentIndex(chosen);
    count.setText(QString("%1 table(s)").arg(tables.count()));
}

// The masks go to the catalog as typed, blank ones included. The box is rebuilt afterwards because
// its positions must match the new entries.
void TableLookupDialog::FetchTables() {
    document.Catalog().FetchTables(qualifier.text().toStdString(), owner.text().toStdString(),
                                   name.text().toStdString());
    Refresh();
}

void TableLookupDialog::ShowColumns() {
    TableEntry* entry = document.Catalog().Chosen();
    if (entry == nullptr) {
        prompts.Warn("You must select a table name", "Select error");
        return;
    }
    // Has to precede the dialog, whose constructor fills its list from the entry's columns once
    // and does not look again.
    document.Catalog().EnsureColumns();
    ColumnsDialog dialog(*entry, document.Types(), prompts, this);
    prompts.Run(dialog);
}

// The entry is edited in place: its chosen flags follow the list's selection and persist after the
// dialog closes, so Cancel does not restore the earlier selection.
ColumnsDialog::ColumnsDialog(TableEntry& entry, DataTypeNames& types, WindowPrompts& prompts,
                             QWidget* parent)
    : MornikDialog(parent, "Columns"), entry(entry), types(types), prompts(prompts) {
    setWindowTitle(QtText(entry.FullName()));
    const MornikSettings settings;
    quoteNames.setText("&Quote names");
    quoteNames.setChecked(settings.ReadInteger("QuoteNames", 0) != 0);
    noBreaks.setText("No &breaks");
    noBreaks.setChecked(settings.ReadInteger("NoBreaks", 0) != 0);
    // The clicked signal is sent for user clicks and not for setChecked, so only a real change of
    // mind reaches the settings.
    connect(&quoteNames, &QCheckBox::clicked, this,
            [](bool checked) { MornikSettings().WriteInteger("QuoteNames", checked ? 1 : 0); });
    connect(&noBreaks, &QCheckBox::clicked, this,
            [](bool checked) { MornikSettings().WriteInteger("NoBreaks", checked ? 1 : 0); });
    columns.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const ColumnEntry& column : entry.Columns()) {
        // Constructing the item with the list as parent appends it and gives the list ownership.
        // Row n thus stands for column n, which TakeSelection depends on, so the list must not be
        // sorted.
        auto* item = new QListWidgetItem(QtText(column.ListText()), &columns);
        item->setSelected(column.chosen);
    }
    // Connected after the list is filled, so that restoring the selection does not write back to
    // the entry.
    connect(&columns, &QListWidget::itemSelectionChanged, this, [this] { TakeSelection(); });

    QPushButton* selectAll = AddButton("Select all");
    QPushButton* deselectAll = AddButton("&Deselect all");
    QPushButton* create = AddButton("CREATE &TABLE");
    QPushButton* select = AddButton("SELECT &FROM");
    QPushButton* save = AddButton("&Save in file");
    QPushButton* dataTypes = AddButton("D&ata Types");
    QPushButton* cancel = AddButton("&Cancel");
    connect(selectAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(deselectAll, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(create, &QPushButton::clicked, this, [this] { MakeCreateTable(); });
    connect(select, &QPushButton::clicked, this, [this] { MakeSelect(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveInFile(); });
    connect(dataTypes, &QPushButton::clicked, this, [this] {
        DataTypeDialog dialog(this->types, this->prompts, this);
        this->prompts.Run(dialog);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(
        new QLabel("Select the columns you want and generate SQL by pressing the buttons:", this),
        0, 0, 1, 4);
    layout->addWidget(&quoteNames, 1, 0);
    layout->addWidget(&noBreaks, 1, 1);
    layout->addWidget(&columns, 2, 0, 1, 4);
    layout->addWidget(selectAll, 3, 0);
    layout->addWidget(deselectAll, 3, 1);
    layout->addWidget(create, 3, 2);
    layout->addWidget(select, 3, 3);
    layout->addWidget(&editor, 4, 0, 1, 4);
    layout->addWidget(new QLabel(kLineBreakNote, this), 5, 0, 1, 4);
    layout->addWidget(save, 6, 0);
    layout->addWidget(dataTypes, 6, 1);
    layout->addWidget(cancel, 6, 3);
}

// The signal does not tell which rows changed, so the state of each row is copied. The loop stops
// at the shorter of list and columns.
void ColumnsDialog::TakeSelection() {
    std::vector<ColumnEntry>& entries = entry.Columns();
    for (int index = 0; index < columns.count() && static_cast<size_t>(index) < entries.size();
         ++index) {
        entries[static_cast<size_t>(index)].chosen = columns.item(index)->isSelected();
    }
}

// Entry and list are changed separately, with the list's signals blocked so that TakeSelection
// does not repeat the work. The blocker lifts at the end of the method. The list still redraws,
// because its selection model is a separate object and is not blocked.
void ColumnsDialog::SelectAll(bool chosen) {
    const QSignalBlocker blocker(columns);
    if (chosen) {
        entry.SelectAll();
        columns.selectAll();
    } else {
        entry.DeselectAll();
        columns.clearSelection();
    }
}

// With no column chosen the editor keeps its text; otherwise the new statement replaces it, along
// with edits made by hand. Both check boxes are read at the moment of the click.
void ColumnsDialog::MakeCreateTable() {
    if (entry.ChosenCount() > 0) {
        editor.ShowText(entry.MakeCreateTable(quoteNames.isChecked(), noBreaks.isChecked()));
    }
}

// Follows the same rule as MakeCreateTable, so the editor holds whichever statement was generated
// last.
void ColumnsDialog::MakeSelect() {
    if (entry.ChosenCount() > 0) {
        editor.ShowText(entry.MakeSelect(quoteNames.isChecked(), noBreaks.isChecked()));
    }
}

// Saves the editor's text, including manual edits, rather than generating the statement again.
void ColumnsDialog::SaveInFile() {
    const MornikSettings settings;
    const std::optional<std::string> chosen =
        prompts.ChooseFile(this, {true, "Save as", "sql", "sql files (*.sql);;All files (*)",
                                  QtText(settings.ReadText("SaveStatementFile", "stmt.sql"))});
    if (chosen) {
        // The path is remembered before the file is written, so it is offered next time even if
        // the writing fails.
        settings.WriteText("SaveStatementFile", *chosen);
        SaveStatementText(*chosen, editor.Text(), prompts);
    }
}

DataTypeDialog::DataTypeDialog(DataTypeNames& types, WindowPrompts& prompts, QWidget* parent)
    : MornikDialog(parent, "Use these Data Type Names"), types(types), prompts(prompts) {
    auto* layout = new QGridLayout(this);
    constexpr int kRowsPerColumn = 10;
    for (size_t index = 0; index < kTypeCount; ++index) {
        // The boxes fill two pairs of grid columns, label and box, ten rows each. Index 13,
        // Decimal, gives row 3 and, as 13 / 10 is 1, column 2 with its box in column 3. The
        // division must come before the multiplication.
        const int row = static_cast<int>(index) % kRowsPerColumn;
        const int column = static_cast<int>(index) / kRowsPerColumn * 2;
        layout->addWidget(new QLabel(kTypeLabels[index].label, this), row, column);
        layout->addWidget(&typeBoxes[index], row, column + 1);
    }
    // The 18 types end at row 7 of the second pair, which leaves rows 8 and 9 for these two. A
    // nineteenth type would land on the same cell as the first of them.
    layout->addWidget(new QLabel("Not null:", this), 8, 2);
    layout->addWidget(&notNull, 8, 3);
    layout->addWidget(new QLabel("Null", this), 9, 2);
    layout->addWidget(&null, 9, 3);
    QPushButton* load = AddButton("&Load form file");
    QPushButton* save = AddButton("&Save to file");
    QPushButton* reset = AddButton("&Reset to defaults");
    QPushButton* close = AddButton("&Return", true);
    connect(load, &QPushButton::clicked, this, [this] { LoadFromFile(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveToFile(); });
    connect(reset, &QPushButton::clicked, this, [this] { ResetToDefaults(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(load, kRowsPerColumn, 0);
    layout->addWidget(save, kRowsPerColumn, 1);
    layout->addWidget(reset, kRowsPerColumn, 2);
    layout->addWidget(close, kRowsPerColumn, 3);
    // Comes last, when the boxes are laid out, and fills them from the names in use.
    ShowNames();
}

// Looks the code up in kTypeLabels and returns the box at the same index: -5 is found at index 6,
// the Bigint box. An unlisted code yields the first box, so the result cannot show that a code was
// not found.
QLineEdit& DataTypeDialog::Box(int16_t code) {
    for (size_t index = 0; index < kTypeCount; ++index) {
        if (kTypeLabels[index].code == code) {
            return typeBoxes[index];
        }
    }
    return typeBoxes.front();
}

// The counterpart of TakeNames; a text added to one must be added to the other, or it would be
// shown without being kept.
void DataTypeDialog::ShowNames() {
    for (size_t index = 0; index < kTypeCount; ++index) {
        typeBoxes[index].setText(QtText(types.NameOf(kTypeLabels[index].code)));
    }
    notNull.setText(QtText(types.NotNullText()));
    null.setText(QtText(types.NullText()));
}

// Copies the boxes as they are, so an emptied box stores an empty name.
void DataTypeDialog::TakeNames() {
    for (size_t index = 0; index < kTypeCount; ++index) {
        types.SetName(kTypeLabels[index].code, typeBoxes[index].text().toStdString());
    }
    types.SetNotNullText(notNull.text().toStdString());
    types.SetNullText(null.text().toStdString());
}

// A cancelled choice changes nothing. After a failed read the warning appears and the boxes are
// still refilled, so they show what the names object holds at that point. Text typed but not yet
// taken is overwritten.
void DataTypeDialog::LoadFromFile() {
    const std::optional<std::string> chosen = prompts.ChooseFile(
        this, {false, "Text Files", "txt", "Text files (*.txt);;All files (*)", QString()});
    if (!chosen) {
        return;
    }
    std::string error;
    if (!types.ReadFile(*chosen, error)) {
        prompts.Warn(error, "File IO error");
    }
    ShowNames();
}

void DataTypeDialog::SaveToFile() {
    const std::optional<std::string> chosen = prompts.ChooseFile(
        this, {true, "Text Files", "txt", "Text files (*.txt);;All files (*)", QString()});
    if (!chosen) {
        return;
    }
    // WriteFile writes from the names object, so the boxes are taken over first. They stay taken
    // over even if the writing then fails.
    TakeNames();
    std::string error;
    if (!types.WriteFile(*chosen, error)) {
        prompts.Warn(error, "File IO error");
    }
}

// Affects the names object and the boxes at once; the settings follow when the dialog closes.
void DataTypeDialog::ResetToDefaults() {
    types.Reset();
    ShowNames();
}

// QDialog routes both accept and reject through here, which makes it the one place to save on
// closing.
void DataTypeDialog::done(int result) {
    // Return, Escape and the close box all keep what the boxes show.
    TakeNames();
    // Needs TakeNames before it, since the settings are written from the names object and not from
    // the boxes.
    types.SaveSettings(MornikSettings());
    QDialog::done(result);
}

AboutDialog::AboutDialog(QWidget* parent) : MornikDialog(parent, "About VINTREL") {
    auto* icon = new QLabel(this);
    // The picture comes from the current widget style, so its look varies with the platform.
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    QPushButton* ok = AddButton("OK", true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(new QLabel("Vintrel Version 2.7 (32 bit)", this));
    layout->addWidget(ok);
}

}  // namespace mornik

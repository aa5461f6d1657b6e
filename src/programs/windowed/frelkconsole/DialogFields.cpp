#include "programs/windowed/frelkconsole/DialogFields.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <climits>

namespace {

constexpr int kFieldColumn = 0;
constexpr int kSideColumn = 1;
constexpr int kBrowseColumn = 2;
constexpr int kBrowseButtonWidth = 32;

QLineEdit* NamedField(QGridLayout& grid, const QString& name) {
    auto* field = new QLineEdit(grid.parentWidget());
    field->setObjectName(name);
    return field;
}

}  // namespace

QLineEdit* AddLabelledField(QGridLayout& grid, const QString& label, const QString& name) {
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(label, grid.parentWidget()), row, kFieldColumn, 1, kDialogColumns);
    QLineEdit* field = NamedField(grid, name);
    grid.addWidget(field, row + 1, kFieldColumn, 1, kDialogColumns);
    return field;
}

QLineEdit* AddBrowseField(QGridLayout& grid, const QString& label, const QString& name,
                          QPushButton*& browse) {
    QLineEdit* field = AddLabelledField(grid, label, name);
    const int row = grid.rowCount() - 1;
    grid.addWidget(field, row, kFieldColumn, 1, kBrowseColumn);
    browse = new QPushButton("...", grid.parentWidget());
    browse->setObjectName(name + "Browse");
    browse->setFixedWidth(kBrowseButtonWidth);
    // Enter keeps pressing the dialog's default button while the focus is on "...".
    browse->setAutoDefault(false);
    grid.addWidget(browse, row, kBrowseColumn);
    return field;
}

QLineEdit* AddSideField(QGridLayout& grid, const QString& label, const QString& name) {
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(label, grid.parentWidget()), row, kFieldColumn);
    QLineEdit* field = NamedField(grid, name);
    grid.addWidget(field, row, kSideColumn, 1, kDialogColumns - kSideColumn);
    return field;
}

QLineEdit* AddNumberField(QGridLayout& grid, const QString& label, const QString& name) {
    QLineEdit* field = AddSideField(grid, label, name);
    field->setValidator(new QIntValidator(0, INT_MAX, field));
    return field;
}

int NumberOf(const QLineEdit& field) {
    return field.text().toInt();
}

void SetNumber(QLineEdit& field, int value) {
    field.setText(QString::number(value));
}

#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Small builders for the console's dialogs, which are columns of labelled fields on a grid of
// kDialogColumns columns: the field, a field beside its label, a browse button.
inline constexpr int kDialogColumns = 3;

// A text field named for the tests, under its label in the next rows of the grid.
QLineEdit* AddLabelledField(QGridLayout& grid, const QString& label, const QString& name);
// As AddLabelledField, with a browse button beside the field.
QLineEdit* AddBrowseField(QGridLayout& grid, const QString& label, const QString& name,
                          QPushButton*& browse);
// A text field with its label beside it.
QLineEdit* AddSideField(QGridLayout& grid, const QString& label, const QString& name);
// A field for a whole number, its label beside it.
QLineEdit* AddNumberField(QGridLayout& grid, const QString& label, const QString& name);

// The number in the field; 0 when the field is empty.
int NumberOf(const QLineEdit& field);
void SetNumber(QLineEdit& field, int value);

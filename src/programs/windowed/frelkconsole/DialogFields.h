#pragma once

#include <QString>

#include <cstdint>
#include <limits>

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
// A field for a whole number from 0 to largest, its label beside it.
QLineEdit* AddNumberField(QGridLayout& grid, const QString& label, const QString& name,
                          int32_t largest = std::numeric_limits<int32_t>::max());
// A field for a port: 0 (the program's default, or none) to 65535.
QLineEdit* AddPortField(QGridLayout& grid, const QString& label, const QString& name);

// The number in the field; 0 when the field is empty.
int NumberOf(const QLineEdit& field);
void SetNumber(QLineEdit& field, int value);

#include "programs/windowed/frelkconsole/DialogFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "foundation/OptionNumbers.h"
#include "platform/text/DecimalReading.h"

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

// Lets into a number field only what NumberOf gives back as typed: digits of a number from 0 to
// the field's largest, or nothing. A digit that would take the number beyond is refused as it is
// typed, where a field that kept it would give another number (or a port no one can listen on).
class WholeNumberValidator : public QValidator {
public:
    WholeNumberValidator(int32_t largest, QObject* parent) : QValidator(parent), largest(largest) {}

    State validate(QString& input, int& /*position*/) const override {
        int32_t value = 0;
        return input.isEmpty() ||
                       (input.front().isDigit() &&
                        platform::ReadIntegerDigits(input.toStdString(), value) && value <= largest)
                   ? Acceptable
                   : Invalid;
    }

private:
    int32_t largest;
};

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

QLineEdit* AddNumberField(QGridLayout& grid, const QString& label, const QString& name,
                          int32_t largest) {
    QLineEdit* field = AddSideField(grid, label, name);
    field->setValidator(new WholeNumberValidator(largest, field));
    return field;
}

QLineEdit* AddPortField(QGridLayout& grid, const QString& label, const QString& name) {
    return AddNumberField(grid, label, name, OptionNumbers::kLargestPort);
}

int NumberOf(const QLineEdit& field) {
    int32_t value = 0;
    // The field holds digits within range or nothing (WholeNumberValidator), which leaves 0.
    platform::ReadIntegerDigits(field.text().toStdString(), value);
    return value;
}

void SetNumber(QLineEdit& field, int value) {
    field.setText(QString::number(value));
}

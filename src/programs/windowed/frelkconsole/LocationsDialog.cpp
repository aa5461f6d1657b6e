/*
 * Shows the model's three program paths in editable fields and writes them back when OK is
 * pressed. AddLocation builds a field with its browse button; browsing changes the field's text
 * and not the model. TakeLocations stores all three together, so Cancel leaves the model as it
 * was.
 */
#include "programs/windowed/frelkconsole/LocationsDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "programs/windowed/frelkconsole/DialogFields.h"
#include "programs/windowed/frelkconsole/QtTexts.h"
#include "programs/windowed/frelkconsole/ServiceModel.h"
#include "programs/windowed/frelkconsole/UiPrompts.h"

LocationsDialog::LocationsDialog(ServiceModel& model, UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), model(model), prompts(prompts) {
    setWindowTitle("Set Frelk program location");
    // Installs the grid as the dialog's layout, which AddLocation fetches through layout(); it
    // must therefore exist before the first call below.
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(0, 360);
    AddLocation("Frelk program location:", "runnerLocation", "Enter Frelk program location",
                runner);
    AddLocation("FrelkService program location:", "brokerLocation",
                "Enter FrelkService program location", broker);
    AddLocation("FrelkSap program location:", "sapGatewayLocation",
                "Enter FrelkSap program location", sapGateway);
    runner->setText(ToQString(model.runnerPath));
    broker->setText(ToQString(model.brokerPath));
    sapGateway->setText(ToQString(model.sapGatewayPath));

    auto* buttons = new QHBoxLayout;
    // The buttons are made without a parent. Adding their row to the dialog's grid makes them
    // children of the dialog, which then deletes them.
    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, grid->rowCount(), 0, 1, kDialogColumns);
    connect(ok, &QPushButton::clicked, this, &LocationsDialog::TakeLocations);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LocationsDialog::AddLocation(const char* label, const char* name, const char* browseTitle,
                                  QLineEdit*& field) {
    auto& grid = static_cast<QGridLayout&>(*layout());
    QPushButton* browse = nullptr;
    field = AddBrowseField(grid, label, name, browse);
    // Capturing the reference field copies the pointer it holds now, so the field must be assigned
    // before this line. The title is kept as a bare pointer and must outlive the dialog, as the
    // string literals passed in do.
    connect(browse, &QPushButton::clicked, this, [this, field, browseTitle] {
        QString path = field->text();
        if (prompts.BrowseForFile(this, path, FileChoice{true, "exe", "EXE files", browseTitle})) {
            field->setText(path);
        }
    });
}

void LocationsDialog::TakeLocations() {
    model.runnerPath = ToTextString(runner->text());
    model.brokerPath = ToTextString(broker->text());
    model.sapGatewayPath = ToTextString(sapGateway->text());
    accept();
}

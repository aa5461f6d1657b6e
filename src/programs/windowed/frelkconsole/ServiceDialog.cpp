/*
 * Collects the settings of a new console service and has the model create it, or shows an existing
 * definition with its inputs disabled. The data lives twice, in the structs fields and account and
 * in the widgets: TakeData copies widgets to structs, ShowData copies back. A handler that redraws
 * the form therefore takes the data first, or typed text would be lost. In add mode Confirm passes
 * both structs to the model and closes the dialog once the service is created.
 */
#include "programs/windowed/frelkconsole/ServiceDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "programs/windowed/frelkconsole/AdvancedOptionsDialog.h"
#include "programs/windowed/frelkconsole/DialogFields.h"
#include "programs/windowed/frelkconsole/QtTexts.h"
#include "programs/windowed/frelkconsole/ServiceModel.h"
#include "programs/windowed/frelkconsole/UiPrompts.h"
#include "system/NtServiceControl.h"

namespace {

// The service type doubles as the button's id in the group, so checkedId() gives the type directly
// and button(type) finds the button to check.
void AddTypeButton(QButtonGroup& group, QHBoxLayout& row, const QString& text, int32_t type,
                   const QString& name) {
    // Created without a parent: the dialog takes ownership when the row is added to the grid that
    // is installed on it.
    auto* button = new QRadioButton(text);
    button->setObjectName(name);
    group.addButton(button, type);
    row.addWidget(button);
}

}  // namespace

ServiceDialog::ServiceDialog(ServiceModel& model, UiPrompts& prompts,
                             const ServiceDefinition* shown, QWidget* parent)
    : QDialog(parent), model(model), prompts(prompts), informationMode(shown != nullptr) {
    if (shown != nullptr) {
        // A copy, so nothing done in the dialog reaches the caller's definition, and the pointer
        // is not needed after construction.
        fields = *shown;
    } else {
        // The ports and the log size keep the defaults of ServiceDefinition, so a new service
        // starts with a limit of 300000 bytes.
        fields.serviceType = kScriptService;
        fields.sapDestination = "FRELK";
        fields.sapInterval = kDefaultSapInterval;
    }
    account.domain = NtServiceControl::GetUserDomain();
    account.user = NtServiceControl::GetCurrentUserName();
    setWindowTitle(informationMode ? "Show Frelk Service Information" : "Add Frelk Service");
    // BuildFields has to come first, because the next two calls dereference the widget pointers
    // that it sets.
    BuildFields();
    ApplyEnablingRules();
    ShowData();
}

void ServiceDialog::BuildFields() {
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    auto* typeRow = new QHBoxLayout;
    serviceType = new QButtonGroup(this);
    AddTypeButton(*serviceType, *typeRow, "Frelk Script", kScriptService, "scriptType");
    AddTypeButton(*serviceType, *typeRow, "FrelkService", kBrokerService, "brokerType");
    AddTypeButton(*serviceType, *typeRow, "FrelkSap", kSapGatewayService, "sapGatewayType");
    grid->addLayout(typeRow, 0, 0, 1, kDialogColumns);

    displayName = AddLabelledField(*grid, "Enter name of service:", "displayName");
    // The last argument receives the browse button, which is connected further down and follows
    // the enabling of its field.
    scriptFile = AddBrowseField(
        *grid, "Enter full filename of associated Frelk script::", "scriptFile", browseScriptFile);
    logFile = AddBrowseField(*grid, "Enter full filename of output log: (optional)", "logFile",
                             browseLogFile);
    currentDirectory = AddBrowseField(
        *grid, "Enter current directory (optional):", "currentDirectory", browseCurrentDirectory);

    // rowCount() is the index of the next free row: with the type buttons in row 0 it is 1. Rows
    // thus follow the order of the calls, and moving a call moves its row.
    grid->addWidget(new QLabel("Enter service Domain\\Userid (optional):"), grid->rowCount(), 0, 1,
                    2);
    auto* accountRow = new QHBoxLayout;
    domain = new QLineEdit;
    domain->setObjectName("domain");
    user = new QLineEdit;
    user->setObjectName("user");
    accountRow->addWidget(domain);
    accountRow->addWidget(new QLabel(" \\"));
    accountRow->addWidget(user);
    grid->addLayout(accountRow, grid->rowCount(), 0, 1, kDialogColumns);
    password = AddLabelledField(*grid, "Service Password (optional):", "password");
    password->setEchoMode(QLineEdit::Password);

    startAtServerStartup = new QCheckBox("Start service at server startup");
    startAtServerStartup->setObjectName("startAtServerStartup");
    grid->addWidget(startAtServerStartup, grid->rowCount(), 0, 1, kDialogColumns);
    clearLogAtStart = new QCheckBox("Clear log file at each start of service");
    clearLogAtStart->setObjectName("clearLogAtStart");
    grid->addWidget(clearLogAtStart, grid->rowCount(), 0, 1, kDialogColumns);
    maxLogSize = AddNumberField(*grid, "Max log size in bytes:", "maxLogSize");
    grid->addWidget(new QLabel("Set max log size to zero to specify infinite max size."),
                    grid->rowCount(), 0, 1, kDialogColumns);
    sapDestination = AddSideField(*grid, "FrelkSap destination name:", "sapDestination");

    auto* buttons = new QHBoxLayout;
    auto* advanced = new QPushButton("&Advanced options...", this);
    advanced->setObjectName("advanced");
    auto* cancel = new QPushButton("&Cancel", this);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    // Enter presses OK wherever the focus is, also on another button (in the information
    // mode the focus can only be on one).
    advanced->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(advanced);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    grid->addLayout(buttons, grid->rowCount(), 0, 1, kDialogColumns);

    // idClicked comes from the user's clicks and not from setChecked, so ShowData can check a
    // button without running ChangeType again.
    connect(serviceType, &QButtonGroup::idClicked, this, &ServiceDialog::ChangeType);
    connect(advanced, &QPushButton::clicked, this, &ServiceDialog::RunAdvancedOptions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &ServiceDialog::Confirm);
    connect(browseScriptFile, &QPushButton::clicked, this, [this] {
        Browse(scriptFile, {false, "frk", "Frelk script files", "Enter input script filename"});
    });
    connect(browseLogFile, &QPushButton::clicked, this, [this] {
        Browse(logFile, {true, "log", "Log files", "Enter output log filename"});
    });
    connect(browseCurrentDirectory, &QPushButton::clicked, this, [this] {
        Browse(currentDirectory, {false, "txt", "Text files", "Enter current directory name"});
    });
}

// Reads disabled widgets as well, so a script file entered before switching to another type is
// kept and is there again after switching back. Fields without a widget here, such as the ports,
// stay as they are.
void ServiceDialog::TakeData() {
    // checkedId() is -1 when no button is checked, which is none of the ConsoleServiceType values.
    fields.serviceType = serviceType->checkedId();
    fields.displayName = ToTextString(displayName->text());
    fields.scriptFile = ToTextString(scriptFile->text());
    fields.logFile = ToTextString(logFile->text());
    fields.currentDirectory = ToTextString(currentDirectory->text());
    account.domain = ToTextString(domain->text());
    account.user = ToTextString(user->text());
    account.password = ToTextString(password->text());
    fields.startAtServerStartup = startAtServerStartup->isChecked();
    fields.clearLogAtStart = clearLogAtStart->isChecked();
    fields.maxLogSize = NumberOf(*maxLogSize);
    fields.sapDestination = ToTextString(sapDestination->text());
}

void ServiceDialog::ShowData() {
    // button() gives null for a type that has no button; the checked state is then left alone.
    if (QAbstractButton* typeButton = serviceType->button(fields.serviceType)) {
        typeButton->setChecked(true);
    }
    displayName->setText(ToQString(fields.displayName));
    scriptFile->setText(ToQString(fields.scriptFile));
    logFile->setText(ToQString(fields.logFile));
    currentDirectory->setText(ToQString(fields.currentDirectory));
    domain->setText(ToQString(account.domain));
    user->setText(ToQString(account.user));
    password->setText(ToQString(account.password));
    startAtServerStartup->setChecked(fields.startAtServerStartup);
    clearLogAtStart->setChecked(fields.clearLogAtStart);
    SetNumber(*maxLogSize, fields.maxLogSize);
    sapDestination->setText(ToQString(fields.sapDestination));
}

// Decides from fields.serviceType and not from the checked button, so the fields must be current
// before the call. For example, kSapGatewayService in add mode enables the destination and
// disables the script file with its browse button. The buttons of the bottom row are not touched
// and work in both modes.
void ServiceDialog::ApplyEnablingRules() {
    const bool editable = !informationMode;
    // The element type is spelled out because the list mixes pointers to different widget classes,
    // from which no common type can be deduced.
    for (QWidget* field : std::initializer_list<QWidget*>{
             displayName, logFile, browseLogFile, currentDirectory, browseCurrentDirectory, domain,
             user, password, startAtServerStartup, clearLogAtStart, maxLogSize}) {
        field->setEnabled(editable);
    }
    for (QAbstractButton* typeButton : serviceType->buttons()) {
        typeButton->setEnabled(editable);
    }
    const bool script = editable && fields.serviceType == kScriptService;
    scriptFile->setEnabled(script);
    browseScriptFile->setEnabled(script);
    sapDestination->setEnabled(editable && fields.serviceType == kSapGatewayService);
}

void ServiceDialog::ChangeType() {
    if (informationMode) {
        return;
    }
    // Brings the new type into the fields for the enabling rules, and saves the typed text that
    // ShowData is about to write back.
    TakeData();
    ApplyEnablingRules();
    ShowData();
}

void ServiceDialog::RunAdvancedOptions() {
    // The advanced dialog starts from the fields, so they must hold what is on the form now;
    // ShowData afterwards rewrites the form from them.
    TakeData();
    AdvancedOptionsDialog advanced(prompts, informationMode, fields, this);
    advanced.exec();
    advanced.TakeValues(fields);
    ShowData();
}

void ServiceDialog::Confirm() {
    // Nothing is created in information mode; OK just closes the dialog.
    if (informationMode) {
        accept();
        return;
    }
    TakeData();
    TextString error;
    // The model checks and trims its own copy of the fields. On failure the dialog stays open with
    // the entries as typed, so the user can correct them and press OK again.
    if (model.CreateConsoleService(fields, account, error)) {
        accept();
        return;
    }
    prompts.ShowWarning(this, "Cannot create service: " + ToQString(error), "FrelkConsole error");
}

void ServiceDialog::Browse(QLineEdit* field, const FileChoice& choice) {
    if (informationMode) {
        return;
    }
    // Serves as input and output: the dialog starts at the field's text, and the field changes
    // only when a file was chosen.
    QString path = field->text();
    if (prompts.BrowseForFile(this, path, choice)) {
        field->setText(path);
    }
}

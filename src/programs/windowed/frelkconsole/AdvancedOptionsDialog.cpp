/*
 * Edits eight fields of a ServiceDefinition on a form whose enabled fields follow the service's
 * type. The constructor builds the widgets, copies the values in and then enables or disables the
 * fields; it keeps no reference to the definition. Edits stay in the widgets until TakeValues is
 * called, which writes them into whatever definition it is given. That call has to come while the
 * dialog still exists, since the widgets hold the one copy of the edits.
 */
#include "programs/windowed/frelkconsole/AdvancedOptionsDialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "programs/windowed/frelkconsole/DialogFields.h"
#include "programs/windowed/frelkconsole/QtTexts.h"
#include "programs/windowed/frelkconsole/UiPrompts.h"

AdvancedOptionsDialog::AdvancedOptionsDialog(UiPrompts& prompts, bool informationMode,
                                             const ServiceDefinition& values, QWidget* parent)
    : QDialog(parent), prompts(prompts) {
    setWindowTitle("Frelk Services Advanced Options");
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    // AddBrowseField also sets the button pointer it is given, so browseTraceFile is valid from
    // here on. EnableFields and the connects below depend on that.
    traceFile =
        AddBrowseField(*grid, "Enter full filename of internal trace file (optional):", "traceFile",
                       browseTraceFile);
    traceBits = AddLabelledField(
        *grid,
        "Activation trace bits (8 hexadecimal characters, FFFFFFFF for all traces):", "traceBits");
    // The limit holds for setText too: a stored value of more than eight characters is cut when it
    // is filled in below, and TakeValues gives back the shortened text.
    traceBits->setMaxLength(kMaxTraceBits);
    includeDirectory = AddBrowseField(*grid, "Enter #include directory: (optional)",
                                      "includeDirectory", browseIncludeDirectory);
    sapInterval = AddNumberField(*grid, "FrelkSap Interval (minutes):", "sapInterval");
    sapHostAddress = AddLabelledField(*grid, "FrelkSap Host ip-addr (optional):", "sapHostAddress");
    sapHostPort = AddPortField(*grid, "FrelkSap Host port (optional):", "sapHostPort");
    servicePort = AddPortField(*grid, "FrelkService service port:", "servicePort");
    clientPort = AddPortField(*grid, "FrelkService client port:", "clientPort");
    auto* returnButton = new QPushButton("&Return", this);
    returnButton->setDefault(true);
    grid->addWidget(returnButton, grid->rowCount(), 1, 1, kDialogColumns - 1);

    traceFile->setText(ToQString(values.traceFile));
    traceBits->setText(ToQString(values.traceBits));
    includeDirectory->setText(ToQString(values.includeDirectory));
    SetNumber(*sapInterval, values.sapInterval);
    sapHostAddress->setText(ToQString(values.sapHostAddress));
    // An unset port is shown as 0, not as an empty field. NumberOf reads both as 0, so clearing
    // the field has the same effect.
    SetNumber(*sapHostPort, values.sapHostPort);
    SetNumber(*servicePort, values.servicePort);
    SetNumber(*clientPort, values.clientPort);
    EnableFields(informationMode, values.serviceType);

    // The form has no cancel button, but Escape or closing the window still ends it as rejected.
    connect(returnButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(browseTraceFile, &QPushButton::clicked, this,
            [this] { BrowseInto(traceFile, "trc", "Trace files", "Enter Trace Filename"); });
    connect(browseIncludeDirectory, &QPushButton::clicked, this, [this] {
        BrowseInto(includeDirectory, "txt", "Text files", "Enter Include Directory");
    });
}

// Disabled fields are copied as well. They still hold what the constructor put in, so the port of
// a broker, for example, comes back unchanged when the definition is a script's. An empty number
// field gives 0.
void AdvancedOptionsDialog::TakeValues(ServiceDefinition& values) const {
    values.traceFile = ToTextString(traceFile->text());
    values.traceBits = ToTextString(traceBits->text());
    values.includeDirectory = ToTextString(includeDirectory->text());
    values.sapInterval = NumberOf(*sapInterval);
    values.sapHostAddress = ToTextString(sapHostAddress->text());
    values.sapHostPort = NumberOf(*sapHostPort);
    values.servicePort = NumberOf(*servicePort);
    values.clientPort = NumberOf(*clientPort);
}

void AdvancedOptionsDialog::EnableFields(bool informationMode, int32_t serviceType) {
    // At most one of the three is true, and in information mode none is, which disables all the
    // fields and both browse buttons. A broker, for example, gets the trace fields and its two
    // ports, but no include directory.
    const bool script = !informationMode && serviceType == kScriptService;
    const bool broker = !informationMode && serviceType == kBrokerService;
    const bool sapGateway = !informationMode && serviceType == kSapGatewayService;
    // The list type is spelled out because line edits and a button are mixed, from which no common
    // element type could be deduced.
    for (QWidget* traceField :
         std::initializer_list<QWidget*>{traceFile, traceBits, browseTraceFile}) {
        traceField->setEnabled(script || broker);
    }
    includeDirectory->setEnabled(script);
    browseIncludeDirectory->setEnabled(script);
    for (QLineEdit* sapField : {sapInterval, sapHostAddress, sapHostPort}) {
        sapField->setEnabled(sapGateway);
    }
    servicePort->setEnabled(broker);
    clientPort->setEnabled(broker);
}

void AdvancedOptionsDialog::BrowseInto(QLineEdit* field, const char* extension,
                                       const char* description, const char* title) {
    // The dialog starts from the text now in the field, and the field changes only when
    // BrowseForFile returns true.
    QString path = field->text();
    if (prompts.BrowseForFile(this, path, FileChoice{false, extension, description, title})) {
        field->setText(path);
    }
}

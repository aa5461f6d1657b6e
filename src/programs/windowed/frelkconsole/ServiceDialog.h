/*
 * Declares the dialog that both adds a service and shows one, with the mode fixed at construction.
 * The private methods move data between the widgets and the two structs, and the model does the
 * creating.
 */
#pragma once

#include <QDialog>

#include "programs/windowed/frelkconsole/ServiceAccount.h"
#include "programs/windowed/frelkconsole/ServiceDefinition.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class ServiceModel;
class UiPrompts;
struct FileChoice;

// Adds a console service, or (information mode) shows one as read back from its command line.
class ServiceDialog final : public QDialog {
    Q_OBJECT

public:
    // Preset for sapInterval in add mode, in place of the 0 that ServiceDefinition starts with.
    static constexpr int32_t kDefaultSapInterval = 15;

    // Information mode when a definition is shown, else add mode.
    ServiceDialog(ServiceModel& model, UiPrompts& prompts, const ServiceDefinition* shown,
                  QWidget* parent);

private:
    void BuildFields();
    void TakeData();
    void ShowData();
    void ApplyEnablingRules();
    void ChangeType();
    void RunAdvancedOptions();
    void Confirm();
    void Browse(QLineEdit* field, const FileChoice& choice);

    // Held by reference, so the model and the prompts must outlive the dialog.
    ServiceModel& model;
    UiPrompts& prompts;
    const bool informationMode;
    ServiceDefinition fields;
    // Kept apart from the fields because a ServiceDefinition has no place for the account.
    ServiceAccount account;

    // Null until BuildFields runs; from then on the dialog owns the widgets through Qt's parent
    // relation.
    QButtonGroup* serviceType = nullptr;
    QLineEdit* displayName = nullptr;
    QLineEdit* scriptFile = nullptr;
    QPushButton* browseScriptFile = nullptr;
    QLineEdit* logFile = nullptr;
    QPushButton* browseLogFile = nullptr;
    QLineEdit* currentDirectory = nullptr;
    QPushButton* browseCurrentDirectory = nullptr;
    QLineEdit* domain = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QCheckBox* startAtServerStartup = nullptr;
    QCheckBox* clearLogAtStart = nullptr;
    QLineEdit* maxLogSize = nullptr;
    QLineEdit* sapDestination = nullptr;
};

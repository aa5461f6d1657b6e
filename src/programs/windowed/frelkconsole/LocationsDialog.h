#pragma once

#include <QDialog>

class QLineEdit;
class ServiceModel;
class UiPrompts;

// Changes the three program locations of the model for this run of the program.
class LocationsDialog final : public QDialog {
    Q_OBJECT

public:
    LocationsDialog(ServiceModel& model, UiPrompts& prompts, QWidget* parent);

private:
    void AddLocation(const char* label, const char* name, const char* browseTitle,
                     QLineEdit*& field);
    void TakeLocations();

    ServiceModel& model;
    UiPrompts& prompts;
    QLineEdit* runner = nullptr;
    QLineEdit* broker = nullptr;
    QLineEdit* sapGateway = nullptr;
};

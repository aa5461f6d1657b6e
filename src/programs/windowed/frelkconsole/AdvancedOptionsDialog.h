#pragma once

#include <QDialog>

#include "programs/windowed/frelkconsole/ServiceDefinition.h"

class QLineEdit;
class QPushButton;
class UiPrompts;

// The eight advanced values of a service: trace file and bits, include directory, the SAP
// gateway's interval, host address and port, and the broker's two ports. Only the values the
// service's type uses can be edited, none in information mode.
class AdvancedOptionsDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxTraceBits = 8;

    AdvancedOptionsDialog(UiPrompts& prompts, bool informationMode, const ServiceDefinition& values,
                          QWidget* parent);

    // Copies the eight values, as they stand in the fields, into the definition.
    void TakeValues(ServiceDefinition& values) const;

private:
    void EnableFields(bool informationMode, int32_t serviceType);
    void BrowseInto(QLineEdit* field, const char* extension, const char* description,
                    const char* title);

    UiPrompts& prompts;
    QLineEdit* traceFile;
    QPushButton* browseTraceFile;
    QLineEdit* traceBits;
    QLineEdit* includeDirectory;
    QPushButton* browseIncludeDirectory;
    QLineEdit* sapInterval;
    QLineEdit* sapHostAddress;
    QLineEdit* sapHostPort;
    QLineEdit* servicePort;
    QLineEdit* clientPort;
};

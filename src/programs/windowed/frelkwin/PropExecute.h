#pragma once

#include "programs/windowed/frelkwin/PreferencePage.h"
#include "programs/windowed/frelkwin/core/FrelkWinPreferences.h"

class QCheckBox;
class QLineEdit;

// The preference page "Execution": how the engine command line of a run is built, and whether
// opening a script runs it.
class PropExecute final : public PreferencePage {
    Q_OBJECT

public:
    PropExecute(FrelkWinPrompts& prompts, QWidget* parent);

    void Fill(const PreferenceValues& values);
    void Take(PreferenceValues& values) const;

private:
    QCheckBox* silentMode;
    QCheckBox* noHeaders;
    QCheckBox* enableLogging;
    QCheckBox* clearLog;
    QCheckBox* noExecute;
    QLineEdit* startCommand;
    QLineEdit* includeDirectory;
    QLineEdit* logFilename;
};

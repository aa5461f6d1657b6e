#pragma once

#include "programs/windowed/frelkwin/PreferencePage.h"
#include "programs/windowed/frelkwin/core/FrelkWinPreferences.h"

class QCheckBox;
class QLineEdit;

// The preference page "System": the script views' log, the system trace and the editor.
class PropSystem final : public PreferencePage {
    Q_OBJECT

public:
    PropSystem(FrelkWinPrompts& prompts, QWidget* parent);

    void Fill(const PreferenceValues& values);
    // False when an integer edit holds no integer.
    bool Take(PreferenceValues& values) const;

private:
    QLineEdit* maxLogLines;
    QCheckBox* clearView;
    QCheckBox* noLogView;
    QCheckBox* timestamp;
    QCheckBox* startEmpty;
    QLineEdit* fontname;
    QLineEdit* fontSize;
    QLineEdit* traceFilename;
    QLineEdit* traceFlags;
    QLineEdit* editor;
};

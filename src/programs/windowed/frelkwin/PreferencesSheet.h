#pragma once

#include <QDialog>

#include "programs/windowed/frelkwin/core/FrelkWinPreferences.h"

class FrelkWinPrompts;
class PropExecute;
class PropSystem;

// The property sheet "FrelkWin Preferences" with the pages "Execution" and "System", filled
// from the preferences. OK takes the pages' values, unless an integer edit holds no integer:
// then a box says so and the sheet stays open.
class PreferencesSheet final : public QDialog {
    Q_OBJECT

public:
    PreferencesSheet(const PreferenceValues& values, FrelkWinPrompts& prompts, QWidget* parent);

    // The values as the pages held them when OK was pressed.
    const PreferenceValues& GetValues() const { return values; }

    void accept() override;

private:
    PreferenceValues values;
    FrelkWinPrompts& prompts;
    PropExecute* execute;
    PropSystem* system;
};

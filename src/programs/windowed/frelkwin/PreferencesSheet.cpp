/*
 * Runs the preferences dialog on its own copy of the values. The constructor fills both pages from
 * it, and accept gathers them again, so Cancel leaves the copy as it was passed in.
 */
#include "programs/windowed/frelkwin/PreferencesSheet.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "programs/windowed/frelkwin/FrelkWinPrompts.h"
#include "programs/windowed/frelkwin/PropExecute.h"
#include "programs/windowed/frelkwin/PropSystem.h"

PreferencesSheet::PreferencesSheet(const PreferenceValues& values, FrelkWinPrompts& prompts,
                                   QWidget* parent)
    : QDialog(parent), values(values), prompts(prompts) {
    setWindowTitle("FrelkWin Preferences");
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    execute = new PropExecute(prompts, pages);
    system = new PropSystem(prompts, pages);
    pages->addTab(execute, execute->windowTitle());
    pages->addTab(system, system->windowTitle());
    layout->addWidget(pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PreferencesSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferencesSheet::reject);
    layout->addWidget(buttons);
    execute->Fill(values);
    system->Fill(values);
}

void PreferencesSheet::accept() {
    // Collected in a second copy, since a failing page may already have changed some fields.
    // Starting from the current values also keeps those that no page edits, such as
    // saveLogFilename.
    PreferenceValues taken = values;
    execute->Take(taken);
    if (!system->Take(taken)) {
        prompts.ShowWarning(this, windowTitle(), "Please enter an integer.");
        // Returning without QDialog::accept keeps the sheet open.
        return;
    }
    values = taken;
    QDialog::accept();
}

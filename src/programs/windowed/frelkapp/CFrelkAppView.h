#pragma once

#include <cstdint>

#include "programs/windowed/OutputView.h"

class CFrelkAppApp;

// FrelkApp's log view: shows what the background run hands over (log lines in their message
// type's colour, a blue line of '=' at the end of each run, COM errors in red) and loads the
// control file a script asked for. F-keys run their applications, Del clears the log and Ctrl-Q
// cancels the running application.
class CFrelkAppView final : public OutputView {
    Q_OBJECT

public:
    // The line drawn when a run has ended.
    static constexpr int kRunEndLength = 69;

    CFrelkAppView(CFrelkAppApp& application, QWidget* parent);

    // Takes every waiting record of the display queue and shows it.
    void DrainDisplayQueue();
    // Shows the error report waiting in the task library's event queue.
    void OnErrorReport();
    // Cancel, save and clear the log; false for a command the view does not know.
    bool OnCommand(int32_t commandId);
    // The expanded TITLE, then " - " and the default application's name.
    void UpdateTitle();
    // The Qt key's virtual-key code among F1 ... F12, else 0.
    static int32_t FunctionKeyCode(int qtKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddColouredLine(const std::string& text, OutputColour colour);
    void SaveLog();

    CFrelkAppApp& application;
};
